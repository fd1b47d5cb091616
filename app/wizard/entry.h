// The application's start-up sequence.
#pragma once

#include <QFuture>
#include <QString>
#include <QVariant>
#include <functional>

namespace nemora {

// What the start-up needs of the toolkit; the product passes the engine's
// services, tests pass recording ones.
struct EntryServices {
  std::function<void()> ensureInitialized;
  std::function<QFuture<QVariant>(const QString& method, const QVariant& arguments)>
      sendWindowRequest;
  std::function<QFuture<QString>()> temporaryDirectory;
  // Takes the lock that lets one copy of the updater run at a time, in the
  // working directory below the temporary directory. False when another copy
  // that still runs holds it. The holder then removes the decrypted files
  // that a copy killed during a write left there.
  std::function<bool(const QString& tempDirPath)> claimSingleRun;
  // Runs the root view for the temporary directory that start-up found.
  std::function<void(const QString& tempDirPath)> runApp;
  // Runs, in place of the wizard, the notice that another copy is running.
  std::function<void(const QString& tempDirPath)> runAlreadyRunning;
};

// Sets the window's title, frame and size limits without waiting, asks for
// the temporary directory, takes the lock of one running copy, then runs the
// root view with it: the wizard, or the notice when another copy runs. The
// lock comes before the wizard and so before anything is staged.
// Completes once the root view has been handed over; fails when the
// temporary directory cannot be had, and the wizard is then never shown.
QFuture<void> runMain(const EntryServices& services);

}  // namespace nemora
