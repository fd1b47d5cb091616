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
  std::function<void()> runApp;
};

// Sets the window's title, frame and size limits without waiting, records
// the temporary directory in tempDirPath, then runs the root view.
// Completes once the root view has been handed over; fails when the
// temporary directory cannot be had, and the wizard is then never shown.
QFuture<void> runMain(const EntryServices& services);

}  // namespace nemora
