/*
 * Sends the window's set-up requests, then chains the rest of start-up to the temporary
 * directory's future. A failed window request is only reported, while a failed directory lookup
 * skips the claim and reaches the caller through the returned future.
 */
#include "entry.h"

#include <QVariantList>

#include "diagnostics.h"
#include "wizard_texts.h"

namespace nemora {

namespace {

// The frame is the rectangle (200, 100)-(1100, 850).
constexpr double kLeft = 200, kTop = 100, kRight = 1100, kBottom = 850;

}  // namespace

QFuture<void> runMain(const EntryServices& services) {
  services.ensureInitialized();

  const auto send = [&services](const QString& method, const QVariant& arguments) {
    // Not awaited: a failure (such as a missing plug-in) is only reported.
    services.sendWindowRequest(method, arguments).onFailed([method] {
      reportUnhandledError(method, std::current_exception());
      return QVariant();
    });
  };
  send(QStringLiteral("setWindowTitle"), texts::kAppTitle);
  // Goes as left, top, width, height: 200, 100, 900, 750.
  send(QStringLiteral("setWindowFrame"), QVariantList{kLeft, kTop, kRight - kLeft, kBottom - kTop});
  send(QStringLiteral("setWindowMinimumSize"), QVariantList{kRight - kLeft, kBottom - kTop});
  // -1 stands for an unbounded extent.
  send(QStringLiteral("setWindowMaximumSize"), QVariantList{-1.0, -1.0});

  // The continuation copies the three functions, because it may run after this call has returned
  // and the services reference has ended.
  return services.temporaryDirectory().then(
      QtFuture::Launch::Sync,
      [claim = services.claimSingleRun, runApp = services.runApp,
       runAlreadyRunning = services.runAlreadyRunning](const QString& path) {
        if (claim(path)) {
          runApp(path);
        } else {
          runAlreadyRunning(path);
        }
      });
}

}  // namespace nemora
