/*
 * Runs Xvfb, openbox and the panel as child processes and waits for signs that each is ready, not
 * for a fixed time. A step that fails puts its reason in failure_ and the constructor returns
 * early, so callers check failure() before they use the display.
 */
#include "virtual_desktop.h"

#include <QDeadlineTimer>
#include <QTest>
#include <functional>

namespace {

constexpr int kPatienceMs = 20000;

// qWaitFor keeps processing events, so process output and state changes arrive meanwhile; it
// returns as soon as the condition holds.
bool waitFor(const std::function<bool()>& condition) {
  return QTest::qWaitFor(condition, kPatienceMs);
}

QProcessEnvironment environmentOf(const QString& display) {
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  // With an empty name the inherited DISPLAY stays in force.
  if (!display.isEmpty()) env.insert(QStringLiteral("DISPLAY"), display);
  return env;
}

void end(QProcess& process) {
  // Also covers a process that was never started, such as the panel of a desktop without one.
  if (process.state() == QProcess::NotRunning) return;
  process.terminate();
  // The process has ten seconds to end by itself before it is killed.
  if (!process.waitForFinished(10000)) {
    process.kill();
    process.waitForFinished(10000);
  }
}

}  // namespace

WindowManager::WindowManager(const QString& display) {
  process_.setProcessEnvironment(environmentOf(display));
  process_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
  process_.setStandardOutputFile(QProcess::nullDevice());
  process_.start(QStringLiteral("openbox"),
                 {QStringLiteral("--sm-disable"), QStringLiteral("--config-file"),
                  QStringLiteral(NEMORA_OPENBOX_RC)});
  if (!process_.waitForStarted()) {
    failure_ = QStringLiteral("openbox could not be started: ") + process_.errorString();
    return;
  }
  const X11Display x(display);
  if (!x.isOpen()) {
    failure_ = QStringLiteral("the display %1 could not be opened").arg(display);
  } else if (!waitFor([&] {
               // The work area is the last thing that it sets up.
               return (x.hasWindowManager() && x.workArea()) ||
                      process_.state() == QProcess::NotRunning;
             }) ||
             process_.state() == QProcess::NotRunning) {
    // The wait also stops when openbox ends, so the state is tested once more to tell that from
    // success.
    failure_ = QStringLiteral("openbox did not come to manage the display");
  }
}

WindowManager::~WindowManager() { end(process_); }

VirtualDesktop::VirtualDesktop(const Setup& setup) {
  // Xvfb picks a free display number and writes it to the descriptor given.
  server_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
  // Descriptor 1 is the server's standard output, so the display number arrives through server_,
  // and only the error channel is forwarded.
  server_.start(QStringLiteral("Xvfb"),
                {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"),
                 QStringLiteral("0"),
                 QStringLiteral("%1x%2x24").arg(setup.screen.width()).arg(setup.screen.height()),
                 QStringLiteral("-nolisten"), QStringLiteral("tcp")});
  if (!waitFor(
          [this] { return server_.canReadLine() || server_.state() == QProcess::NotRunning; }) ||
      !server_.canReadLine()) {
    failure_ = QStringLiteral("Xvfb did not start");
    return;
  }
  // A line "99" becomes the display name ":99".
  name_ = u':' + QString::fromLatin1(server_.readLine().trimmed());
  display_ = std::make_unique<X11Display>(name_);
  if (!display_->isOpen()) {
    failure_ = QStringLiteral("the display %1 could not be opened").arg(name_);
    return;
  }
  if (setup.windowManager) {
    windowManager_ = std::make_unique<WindowManager>(name_);
    if (!windowManager_->failure().isEmpty()) {
      failure_ = windowManager_->failure();
      return;
    }
  }
  if (setup.panelHeight <= 0) return;
  panel_.setProcessEnvironment(environment());
  panel_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
  panel_.start(QStringLiteral(NEMORA_X11_TOOLS_DIR "/x11_bottom_panel"),
               {QString::number(setup.panelHeight)});
  if (!waitFor([this] { return panel_.canReadLine() || panel_.state() == QProcess::NotRunning; }) ||
      !panel_.canReadLine()) {
    failure_ = QStringLiteral("the panel was not shown");
    return;
  }
  // The window manager takes the panel's strip out of the work area.
  const QRect expected(0, 0, setup.screen.width(), setup.screen.height() - setup.panelHeight);
  // On a 1280x800 screen with a panel height of 40, the expected area is 1280x760 at the origin.
  // Without a window manager nothing computes a work area, so the wait is skipped.
  if (setup.windowManager && !waitFor([&] { return display_->workArea() == expected; })) {
    failure_ = QStringLiteral("the work area did not leave the panel out");
  }
}

VirtualDesktop::~VirtualDesktop() {
  // The clients end before the server, as they would lose their connection if Xvfb went first.
  end(panel_);
  windowManager_.reset();
  display_.reset();
  end(server_);
}

QProcessEnvironment VirtualDesktop::environment() const { return environmentOf(name_); }

bool VirtualDesktop::screenshot(const QString& path) const {
  QProcess import;
  import.setProcessEnvironment(environment());
  import.start(QStringLiteral("import"), {QStringLiteral("-window"), QStringLiteral("root"), path});
  // False as well when the program cannot be started or needs more than 30 seconds.
  return import.waitForFinished(30000) && import.exitStatus() == QProcess::NormalExit &&
         import.exitCode() == 0;
}
