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
  // Runs the root view for the temporary directory that start-up found.
  std::function<void(const QString& tempDirPath)> runApp;
};

// Sets the window's title, frame and size limits without waiting, asks for
// the temporary directory, then runs the root view with it.
// Completes once the root view has been handed over; fails when the
// temporary directory cannot be had, and the wizard is then never shown.
QFuture<void> runMain(const EntryServices& services);

}  // namespace nemora
