// Walks through the installed updater's six steps by pressing its real
// buttons, with a simulated Nemora01 whose cable it plugs in between steps 1
// and 2. It saves a screenshot of every step, says whether the window and its
// buttons lie inside the screen's work area and with what font the texts are
// drawn, and prints what the write step showed, also while it waits for the
// device (one such screen is captured) and while it reads the written flash
// back. On success it presses
// Finish, which ends this process with 0.
//
//   walkthrough [--stop-at-write | --retry | --updates N] [--keys | --pointer] BUNDLE
//               SCREENSHOT_DIR SIMULATOR_PID
//
// With --stop-at-write it stops once the write has begun and waits, as the
// Linux host does, until SIGTERM, SIGINT or SIGHUP ends it with 0 (or
// another signal kills it): the tests see what becomes of the uploader.
// With --retry the first write must fail, and the walk goes on as a user's
// who has dealt with the cause: once a line arrives on standard input (the
// test's word that the cause is gone), it presses Back, pulls the simulated
// cable out of the glasses and walks through the update again. The first
// write's screenshots and log go to SCREENSHOT_DIR/first-write.
// With --updates N it walks through N whole updates in this one process:
// after each it goes from the last step back to the first (through the Back
// action, which that step does not show) and pulls the cable out, and it
// says its peak and current resident memory, for the memory benchmark.
// With --keys it uses the keyboard alone, as a user without a mouse does:
// Enter on the button that has focus, Tab to the details switch and Space to
// turn it on, then Enter, which presses Next from there.
// With --pointer its clicks are the real pointer's, at the middle of the
// button on the screen: a button that the window manager or a panel keeps
// out of reach is not pressed then.
//
// Two more ways to run a copy of the updater, for the tests of one running
// copy at a time:
//
//   walkthrough --stay-at STEP [--pointer] BUNDLE SCREENSHOT_DIR
//     walks to step STEP (0 to 2, no device needed) and stays there until it
//     is ended;
//   walkthrough --notice [--pointer] BUNDLE SCREENSHOT_DIR
//     expects the notice that another copy is running and presses its OK,
//     which ends this process with 0.
#include <poll.h>
#include <unistd.h>

#include <QAbstractButton>
#include <QAccessible>
#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QTest>
#include <QWidget>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <fstream>
#include <memory>
#include <string>
#include <optional>

#include "serial_port/serial_port_plugin.h"
#include "tessel/tessel_engine.h"
#include "window_size/window_size_plugin.h"
#include "wizard_driver.h"

using namespace std::chrono_literals;

namespace {

struct ControllerDeleter {
  void operator()(TesselViewController_* controller) const {
    TesselViewControllerDestroy(controller);
  }
};

// A text that only the given step shows.
struct Step {
  const char* name;
  QString marker;
};

const Step kSteps[] = {
    {"step0", QStringLiteral("手順に従って進めてください。")},
    {"step1", QStringLiteral("ツルを開いてNemora01の電源を入れてください。")},
    {"step2", QStringLiteral("Nemora01の本体のUSB端子にケーブルを接続してください。")},
    {"step3", QStringLiteral("Nemora01を検出")},
    {"step4", QStringLiteral("詳細表示")},
    {"step5", QStringLiteral("ファームウェアのアップデートが完了しました！")},
};

const QString kNext = QStringLiteral("次へ");
const QString kBack = QStringLiteral("戻る");
const QString kFinish = QStringLiteral("終了");
const QString kDetails = QStringLiteral("詳細表示");
// The beginning of the line that the write step shows while the uploader
// has said nothing for a while.
const QString kWaitingLine = QStringLiteral("Nemora01の応答を待っています…");
// The message while the written flash is read back and compared.
const QString kVerifyingLine = QStringLiteral("書き込んだ内容を確認しています");

void say(const QString& line) {
  std::fputs(qPrintable(line + u'\n'), stdout);
  std::fflush(stdout);
}

int fail(const QString& why) {
  say(QStringLiteral("walkthrough: FAIL: ") + why);
  return 1;
}

QString describe(const QRect& rect) {
  return QStringLiteral("%1,%2 %3x%4")
      .arg(rect.x())
      .arg(rect.y())
      .arg(rect.width())
      .arg(rect.height());
}

// Shows a step: waits for its text, saves its screenshot and says whether it
// lies inside the screen's work area; on the first step also where the
// window lies and what font its texts are drawn with.
bool reach(const WizardDriver& wizard, const QDir& shots, int step) {
  if (!wizard.waitFor(kSteps[step].marker, 20s)) return false;
  const QString shot = shots.filePath(QString::fromLatin1(kSteps[step].name) + ".png");
  if (!wizard.screenshot(shot)) return false;
  say(QStringLiteral("walkthrough: %1 shown, %2").arg(kSteps[step].name, shot));
  const WizardDriver::Placement placement = wizard.placement();
  if (placement.inside()) {
    say(QStringLiteral("walkthrough: %1 lies inside the work area").arg(kSteps[step].name));
  } else {
    QStringList buttons;
    for (const QRect& button : placement.buttons) buttons << describe(button);
    say(QStringLiteral("walkthrough: %1 reaches outside: window %2, buttons %3, work area %4")
            .arg(kSteps[step].name, describe(placement.window), buttons.join(QStringLiteral("; ")),
                 describe(placement.workArea)));
  }
  if (step > 0) return true;
  say(QStringLiteral("walkthrough: work area %1, window %2, minimum %3x%4")
          .arg(describe(placement.workArea), describe(placement.window))
          .arg(placement.minimum.width())
          .arg(placement.minimum.height()));
  const WizardDriver::Lettering lettering = wizard.lettering();
  say(QStringLiteral("walkthrough: font %1, %2 characters without a glyph")
          .arg(lettering.families.join(QStringLiteral(", ")))
          .arg(lettering.missingGlyphs));
  return true;
}

// How the update is walked through.
struct Driving {
  bool stopAtWrite = false;  // wait for a signal once the write has begun
  bool retry = false;        // a failed first write, then another
  bool keys = false;         // the keyboard alone
  int updates = 1;           // whole updates in this process
};

// This process's peak and current resident memory in kB (VmHWM, VmRSS).
std::pair<long, long> residentKb() {
  std::ifstream status("/proc/self/status");
  long peak = 0, now = 0;
  std::string key;
  while (status >> key) {
    if (key == "VmHWM:") status >> peak;
    if (key == "VmRSS:") status >> now;
    status.ignore(1 << 16, '\n');
  }
  return {peak, now};
}

// The last step shows no Back; its action, which leads to the first step,
// is still bound to the hidden button.
bool backFromTheLastStep(const WizardDriver& wizard) {
  for (QAbstractButton* button : wizard.root().findChildren<QAbstractButton*>()) {
    if (button->text() == kBack && button->isEnabled()) {
      button->click();
      return wizard.waitFor(kSteps[0].marker, 10s);
    }
  }
  return false;
}

// Presses the button: with the keyboard, Enter once focus has come to it.
bool press(const WizardDriver& wizard, const QString& label, std::chrono::milliseconds timeout,
           Driving driving) {
  if (!driving.keys) return wizard.click(label, timeout);
  if (!wizard.waitForFocus(label, timeout) || !wizard.isEnabled(label)) return false;
  wizard.press(Qt::Key_Return);
  return true;
}

// Walks from step 0 to the end of the write and turns the details on; the
// screenshots and the uploader's log go to shots. Returns the walk's exit
// code when it ends here (a failure, or a signal after --stop-at-write),
// none once the write has ended.
std::optional<int> walkThroughWrite(const WizardDriver& wizard, const QDir& shots, pid_t simulator,
                                    Driving driving) {
  for (int step = 0; step < 3; ++step) {
    if (!reach(wizard, shots, step)) {
      return fail(QStringLiteral("%1 was not shown").arg(kSteps[step].name));
    }
    // By now the application has given the window its title.
    QAccessibleInterface* node = QAccessible::queryAccessibleInterface(&wizard.root());
    if (step == 0 && node) {
      say(QStringLiteral("walkthrough: the window is a %1 named %2")
              .arg(node->role() == QAccessible::Window ? "window" : "pane",
                   node->text(QAccessible::Name)));
    }
    if (step == 2) {
      // The cable goes into the glasses now; the simulator adds its port.
      ::kill(simulator, SIGUSR1);
      QTest::qWait(500);
    }
    if (!press(wizard, kNext, 10s, driving)) return fail(QStringLiteral("Next was not enabled"));
  }
  if (!reach(wizard, shots, 3)) return fail(QStringLiteral("step3 was not shown"));
  if (!wizard.shows(QStringLiteral("Nemora01を検出できました。"))) {
    return fail(QStringLiteral("the device was not detected"));
  }
  QElapsedTimer writing;
  writing.start();
  if (!press(wizard, kNext, 10s, driving)) {
    return fail(QStringLiteral("Next was not enabled on step3"));
  }
  if (!wizard.waitFor(kSteps[4].marker, 20s)) return fail(QStringLiteral("step4 was not shown"));
  if (driving.stopAtWrite) {
    if (!TesselEndEventLoopOnTerminationSignals()) {
      return fail(QStringLiteral("the termination signals could not be taken over"));
    }
    say(QStringLiteral("walkthrough: the write has begun; waiting for a signal"));
    const int code = QApplication::exec();
    say(QStringLiteral("walkthrough: a signal ended the event loop"));
    return code;  // the view controller, and the running write with it, goes when main returns
  }

  // The write ends when one of the buttons becomes usable again. Meanwhile
  // each appearance and each new count of the line that waits for the device
  // is told, and the window is captured once with the line in it; the first
  // message of the read-back after the write is told too.
  QString waiting;
  bool captured = false;
  bool verifyingSeen = false;
  QElapsedTimer sinceLook;
  sinceLook.start();
  while (!wizard.isEnabled(kNext) && !wizard.isEnabled(kBack)) {
    if (writing.elapsed() > 180000) return fail(QStringLiteral("the write never ended"));
    QTest::qWait(20);
    if (sinceLook.elapsed() < 200) continue;
    sinceLook.restart();
    QString shown;
    for (const QString& text : wizard.visibleTexts()) {
      if (text.startsWith(kWaitingLine)) shown = text;
      if (!verifyingSeen && text.startsWith(kVerifyingLine)) {
        verifyingSeen = true;
        say(QStringLiteral("walkthrough: verifying line: ") + text);
      }
    }
    if (!shown.isEmpty() && shown != waiting) {
      say(QStringLiteral("walkthrough: waiting line: ") + shown);
    }
    waiting = shown;
    if (shown.isEmpty() || captured) continue;
    // The line may go while the capture lets the window settle; then the
    // next time it shows is captured.
    const QString shot = shots.filePath(QStringLiteral("step4-waiting.png"));
    captured = wizard.screenshot(shot) && wizard.shows(kWaitingLine);
    if (captured) say(QStringLiteral("walkthrough: waiting line captured, ") + shot);
  }
  say(QStringLiteral("walkthrough: the write took %1 ms").arg(writing.elapsed()));
  say(QStringLiteral("walkthrough: Next %1, Back %2")
          .arg(wizard.isEnabled(kNext) ? "enabled" : "disabled",
               wizard.isEnabled(kBack) ? "enabled" : "disabled"));
  for (const QString& text : wizard.visibleTexts()) say(QStringLiteral("step4 text: ") + text);
  if (driving.keys) {
    const QString primary = wizard.isEnabled(kNext) ? kNext : kBack;
    if (!wizard.waitForFocus(primary, 5s)) {
      return fail(QStringLiteral("focus is not on ") + primary +
                  QStringLiteral(" after the write"));
    }
    if (!wizard.tabTo(kDetails)) return fail(QStringLiteral("Tab never reached the switch"));
    wizard.press(Qt::Key_Space);
  } else if (!wizard.toggle(kDetails, 5s)) {
    return fail(QStringLiteral("the details switch was not found"));
  }
  if (!reach(wizard, shots, 4)) return fail(QStringLiteral("step4 could not be captured"));
  const QString logPath = shots.filePath(QStringLiteral("uploader-log.txt"));
  if (!wizard.saveEditableText(logPath)) return fail(QStringLiteral("the log box was not shown"));
  say(QStringLiteral("walkthrough: the uploader's log is in ") + logPath);
  return std::nullopt;
}

// Waits, running the event loop, for a line on standard input; false when
// the input ends first or no line comes in time.
bool waitForLine() {
  enum class Input { Waiting, Line, Ended } input = Input::Waiting;
  QTest::qWaitFor(
      [&input] {
        pollfd ready{STDIN_FILENO, POLLIN, 0};
        while (input == Input::Waiting && ::poll(&ready, 1, 0) > 0) {
          char c = 0;
          if (::read(STDIN_FILENO, &c, 1) != 1) {
            input = Input::Ended;
          } else if (c == '\n') {
            input = Input::Line;
          }
        }
        return input != Input::Waiting;
      },
      180000);
  return input == Input::Line;
}

int walkUpdate(const WizardDriver& wizard, const QDir& shots, pid_t simulator, Driving driving) {
  if (driving.retry) {
    const QDir first(shots.filePath(QStringLiteral("first-write")));
    QDir().mkpath(first.path());
    if (const std::optional<int> code = walkThroughWrite(wizard, first, simulator, driving)) {
      return *code;
    }
    if (wizard.isEnabled(kNext)) return fail(QStringLiteral("the first write did not fail"));
    say(QStringLiteral(
        "walkthrough: the first write failed; waiting for a line on standard input"));
    if (!waitForLine()) return fail(QStringLiteral("no line came on standard input"));
    say(QStringLiteral("walkthrough: trying again"));
    // The details as they were found, and the cable out of the glasses, so
    // that the next pass sees the device's port come.
    if (!wizard.toggle(kDetails, 5s)) return fail(QStringLiteral("the details switch was gone"));
    if (!wizard.click(kBack, 5s)) return fail(QStringLiteral("Back was not enabled"));
    ::kill(simulator, SIGUSR2);
    QTest::qWait(500);
  }
  for (int update = 1;; ++update) {
    if (const std::optional<int> code = walkThroughWrite(wizard, shots, simulator, driving)) {
      return *code;
    }
    if (!wizard.isEnabled(kNext)) return fail(QStringLiteral("the update failed"));
    // The details as they were found, for the next update.
    if (update < driving.updates && !wizard.toggle(kDetails, 5s)) {
      return fail(QStringLiteral("the details switch was gone"));
    }
    if (driving.keys) {
      // Next is the default button: Enter presses it from the switch.
      say(QStringLiteral("walkthrough: Enter with focus on ") + wizard.focusedName());
      wizard.press(Qt::Key_Return);
    } else {
      wizard.click(kNext, 5s);
    }
    if (!reach(wizard, shots, 5)) return fail(QStringLiteral("step5 was not shown"));
    if (driving.updates > 1) {
      const auto [peak, now] = residentKb();
      say(QStringLiteral("walkthrough: update %1 of %2 done, peak %3 kB, resident %4 kB")
              .arg(update)
              .arg(driving.updates)
              .arg(peak)
              .arg(now));
    }
    if (update >= driving.updates) break;
    // The first step again, and the cable out of the glasses.
    if (!backFromTheLastStep(wizard)) {
      return fail(QStringLiteral("the last step did not lead back to the first"));
    }
    ::kill(simulator, SIGUSR2);
    QTest::qWait(500);
  }
  say(QStringLiteral("walkthrough: PASS: the update finished; pressing Finish"));
  press(wizard, kFinish, 5s, driving);
  QTest::qWait(5000);
  return fail(QStringLiteral("Finish did not end the program"));
}

int stayAt(const WizardDriver& wizard, const QDir& shots, int last) {
  for (int step = 0; step <= last; ++step) {
    if (!reach(wizard, shots, step)) {
      return fail(QStringLiteral("%1 was not shown").arg(kSteps[step].name));
    }
    if (step < last && !wizard.click(kNext, 10s)) {
      return fail(QStringLiteral("Next was not enabled"));
    }
  }
  say(QStringLiteral("walkthrough: staying at %1").arg(kSteps[last].name));
  return QApplication::exec();
}

// The notice is a window of its own, a dialog.
int answerNotice(const QDir& shots, WizardDriver::Clicks clicks) {
  QDialog* notice = nullptr;
  QElapsedTimer waiting;
  waiting.start();
  while (!notice) {
    for (QWidget* widget : QApplication::topLevelWidgets()) {
      if (auto* dialog = qobject_cast<QDialog*>(widget); dialog && dialog->isVisible()) {
        notice = dialog;
      }
    }
    if (waiting.elapsed() > 20000) return fail(QStringLiteral("no notice was shown"));
    if (!notice) QTest::qWait(50);
  }
  const WizardDriver driver(*notice, clicks);
  if (!driver.waitFor(QStringLiteral("OK"), 5s)) {
    return fail(QStringLiteral("the notice has no OK"));
  }
  for (const QString& text : driver.visibleTexts()) say(QStringLiteral("notice text: ") + text);
  // The notice comes with the keyboard's focus, on OK: Enter answers it.
  const bool keys =
      QTest::qWaitForWindowActive(notice, 5000) && driver.waitForFocus(QStringLiteral("OK"), 1s);
  say(QStringLiteral("walkthrough: the notice %1 the keys").arg(keys ? "has" : "does not have"));
  const QString shot = shots.filePath(QStringLiteral("notice.png"));
  if (driver.screenshot(shot)) say(QStringLiteral("walkthrough: notice shown, ") + shot);
  // The whole screen as well, to show what else is there.
  const QString screen = shots.filePath(QStringLiteral("notice-screen.png"));
  if (QProcess::execute(QStringLiteral("import"),
                        {QStringLiteral("-window"), QStringLiteral("root"), screen}) == 0) {
    say(QStringLiteral("walkthrough: the screen with the notice, ") + screen);
  }
  say(QStringLiteral("walkthrough: pressing OK"));
  driver.click(QStringLiteral("OK"), 5s);
  QTest::qWait(5000);
  return fail(QStringLiteral("OK did not end the program"));
}

}  // namespace

int main(int argc, char** argv) {
  QApplication application(argc, argv);
  QStringList arguments = application.arguments().mid(1);
  const bool stopAtWrite = arguments.removeAll(QStringLiteral("--stop-at-write")) > 0;
  const bool retry = arguments.removeAll(QStringLiteral("--retry")) > 0;
  const bool keys = arguments.removeAll(QStringLiteral("--keys")) > 0;
  int updates = 1;
  if (const qsizetype at = arguments.indexOf(QStringLiteral("--updates")); at >= 0) {
    updates = arguments.value(at + 1).toInt();
    arguments.remove(at, qMin<qsizetype>(2, arguments.size() - at));
    if (updates < 1) arguments.clear();
  }
  const bool pointer = arguments.removeAll(QStringLiteral("--pointer")) > 0;
  enum class Mode { Update, StayAt, Notice } mode = Mode::Update;
  int stayStep = 0;
  if (arguments.value(0) == QStringLiteral("--stay-at")) {
    mode = Mode::StayAt;
    bool ok = false;
    stayStep = arguments.value(1).toInt(&ok);
    if (!ok || stayStep < 0 || stayStep > 2) arguments.clear();
    arguments = arguments.mid(2);
  } else if (arguments.value(0) == QStringLiteral("--notice")) {
    mode = Mode::Notice;
    arguments = arguments.mid(1);
  }
  if (arguments.size() != (mode == Mode::Update ? 3 : 2) || (stopAtWrite && retry) ||
      (updates > 1 && (stopAtWrite || retry)) || (keys && pointer)) {
    std::fputs(
        "usage: walkthrough [--stop-at-write | --retry | --updates N] [--keys | --pointer] "
        "BUNDLE SCREENSHOT_DIR SIMULATOR_PID\n"
        "       walkthrough --stay-at STEP [--pointer] BUNDLE SCREENSHOT_DIR    (STEP 0 to 2)\n"
        "       walkthrough --notice [--pointer] BUNDLE SCREENSHOT_DIR\n",
        stderr);
    return 2;
  }
  const QDir bundle(arguments[0]);
  const QDir shots(arguments[1]);
  QDir().mkpath(shots.path());

  const QByteArray assets = bundle.filePath(QStringLiteral("data/tessel_assets")).toUtf8();
  const QByteArray icuData = bundle.filePath(QStringLiteral("data/icudtl.dat")).toUtf8();
  const QByteArray library = bundle.filePath(QStringLiteral("data/app.so")).toUtf8();
  TesselEngineProperties properties{};
  properties.assets_path = assets.constData();
  properties.icu_data_path = icuData.constData();
  properties.application_library_path = library.constData();
  TesselEngineRef engine = TesselEngineCreate(&properties);
  if (!engine) return fail(QStringLiteral("the engine could not be created"));
  std::unique_ptr<TesselViewController_, ControllerDeleter> controller(
      TesselViewControllerCreate(1280, 720, engine));
  if (!controller) return fail(QStringLiteral("the view could not be created"));
  SerialPortPluginRegisterWithRegistrar(
      TesselEngineGetPluginRegistrar(engine, SERIAL_PORT_PLUGIN_NAME));
  WindowSizePluginRegisterWithRegistrar(
      TesselEngineGetPluginRegistrar(engine, WINDOW_SIZE_PLUGIN_NAME));
  TesselViewRef viewRef = TesselViewControllerGetView(controller.get());
  // As the host does: the window is shown once its first frame is drawn, and
  // not at all where the application runs without it.
  TesselEngineSetNextFrameCallback(
      engine, [](void* view) { TesselViewShowWindow(static_cast<TesselViewRef>(view)); }, viewRef);
  TesselViewControllerForceRedraw(controller.get());
  QWidget& window = *reinterpret_cast<QWidget*>(viewRef);
  const auto clicks = pointer ? WizardDriver::Clicks::Pointer : WizardDriver::Clicks::Delivered;
  const WizardDriver wizard(window, clicks);
  if (keys) {
    // The window exists only once its first frame has been drawn; then the
    // window manager activates it, as with a new window.
    if (!QTest::qWaitFor([&window] { return window.windowHandle() != nullptr; }, 20000) ||
        !QTest::qWaitForWindowExposed(&window)) {
      return fail(QStringLiteral("no window shown"));
    }
    window.activateWindow();
    if (!QTest::qWaitForWindowActive(&window)) return fail(QStringLiteral("no keyboard focus"));
    say(QStringLiteral("walkthrough: keys only"));
  }

  switch (mode) {
    case Mode::Update:
      return walkUpdate(wizard, shots, static_cast<pid_t>(arguments[2].toLongLong()),
                        {stopAtWrite, retry, keys, updates});
    case Mode::StayAt:
      return stayAt(wizard, shots, stayStep);
    case Mode::Notice:
      return answerNotice(shots, clicks);
  }
  return 2;
}
