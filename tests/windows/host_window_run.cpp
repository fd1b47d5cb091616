/*
 * Starts the host program in the constructor and follows it from outside: its log tells when the
 * window is up, and window_probe.exe reads the window or posts a message to it. state() and
 * close() need the window, so waitUntilShown() comes first.
 */
#include "host_window_run.h"

#include <QDeadlineTimer>
#include <QThread>

namespace {

// Generous: only a hung program ever gets near them.
constexpr int kShowTimeoutMs = 60000;
constexpr int kExitTimeoutMs = 60000;
constexpr char kWmClose[] = "0x0010";

}  // namespace

HostWindowRun::HostWindowRun(wine::Session& session)
    : session(session),
      host(session.start(QStringLiteral("nemora01_firmware_update_app.exe"), {})) {}

bool HostWindowRun::waitUntilShown() {
  const QDeadlineTimer deadline(kShowTimeoutMs);
  while (!session.log().contains(QStringLiteral("top-level visible 1"))) {
    // A program that has ended cannot show a window any more, so the wait stops at once instead of
    // using up its 60 seconds.
    if (deadline.hasExpired() || host->state() == QProcess::NotRunning) {
      return false;
    }
    QThread::msleep(50);
  }
  return true;
}

QMap<QString, QString> HostWindowRun::state() const {
  return wine::keyValues(session.run(QStringLiteral("window_probe.exe"), {"state"}).output);
}

int HostWindowRun::close() {
  session.run(QStringLiteral("window_probe.exe"), {"post", kWmClose});
  if (!host->waitForFinished(kExitTimeoutMs)) {
    host->kill();
    host->waitForFinished();
    return -1;
  }
  return host->exitCode();
}
