// Walks through the installed updater's six steps by pressing its real
// buttons, with a simulated Nemora01 whose cable it plugs in between steps 1
// and 2. It saves a screenshot of every step and prints what the write step
// showed. On success it presses Finish, which ends this process with 0.
//
// With --keys it uses the keyboard alone, as a user without a mouse does:
// Enter on the button that has focus, Tab to the details switch and Space to
// turn it on, then Enter, which presses Next from there.
//
// walkthrough BUNDLE SCREENSHOT_DIR SIMULATOR_PID [--keys]
#include <QAccessible>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QTest>
#include <QWidget>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <memory>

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

void say(const QString& line) {
  std::fputs(qPrintable(line + u'\n'), stdout);
  std::fflush(stdout);
}

int fail(const QString& why) {
  say(QStringLiteral("walkthrough: FAIL: ") + why);
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  QApplication application(argc, argv);
  const QStringList arguments = application.arguments();
  const bool keys = arguments.size() == 5 && arguments[4] == QStringLiteral("--keys");
  if (arguments.size() != 4 && !keys) {
    std::fputs("usage: walkthrough BUNDLE SCREENSHOT_DIR SIMULATOR_PID [--keys]\n", stderr);
    return 2;
  }
  const QDir bundle(arguments[1]);
  const QDir shots(arguments[2]);
  const pid_t simulator = static_cast<pid_t>(arguments[3].toLongLong());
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
  TesselViewShowWindow(viewRef);
  QWidget& window = *reinterpret_cast<QWidget*>(viewRef);
  const WizardDriver wizard(window);
  if (keys) {
    // What the window manager does with a new window.
    window.activateWindow();
    if (!QTest::qWaitForWindowActive(&window)) return fail(QStringLiteral("no keyboard focus"));
    say(QStringLiteral("walkthrough: keys only"));
  }

  // Presses the button: with the keyboard, Enter once focus has come to it.
  const auto press = [&](const QString& label, std::chrono::milliseconds timeout) {
    if (!keys) return wizard.click(label, timeout);
    if (!wizard.waitForFocus(label, timeout) || !wizard.isEnabled(label)) return false;
    wizard.press(Qt::Key_Return);
    return true;
  };

  const auto reach = [&](int step) {
    if (!wizard.waitFor(kSteps[step].marker, 20s)) return false;
    const QString shot = shots.filePath(QString::fromLatin1(kSteps[step].name) + ".png");
    if (!wizard.screenshot(shot)) return false;
    say(QStringLiteral("walkthrough: %1 shown, %2").arg(kSteps[step].name, shot));
    return true;
  };

  for (int step = 0; step < 3; ++step) {
    if (!reach(step)) return fail(QStringLiteral("%1 was not shown").arg(kSteps[step].name));
    // By now the application has given the window its title.
    QAccessibleInterface* node = QAccessible::queryAccessibleInterface(&window);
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
    if (!press(kNext, 10s)) return fail(QStringLiteral("Next was not enabled"));
  }
  if (!reach(3)) return fail(QStringLiteral("step3 was not shown"));
  if (!wizard.shows(QStringLiteral("Nemora01を検出できました。"))) {
    return fail(QStringLiteral("the device was not detected"));
  }
  QElapsedTimer writing;
  writing.start();
  if (!press(kNext, 10s)) return fail(QStringLiteral("Next was not enabled on step3"));
  if (!wizard.waitFor(kSteps[4].marker, 20s)) return fail(QStringLiteral("step4 was not shown"));

  // The write ends when one of the buttons becomes usable again.
  while (!wizard.isEnabled(kNext) && !wizard.isEnabled(kBack)) {
    if (writing.elapsed() > 180000) return fail(QStringLiteral("the write never ended"));
    QTest::qWait(20);
  }
  say(QStringLiteral("walkthrough: the write took %1 ms").arg(writing.elapsed()));
  say(QStringLiteral("walkthrough: Next %1, Back %2")
          .arg(wizard.isEnabled(kNext) ? "enabled" : "disabled",
               wizard.isEnabled(kBack) ? "enabled" : "disabled"));
  for (const QString& text : wizard.visibleTexts()) say(QStringLiteral("step4 text: ") + text);
  if (keys) {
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
  if (!reach(4)) return fail(QStringLiteral("step4 could not be captured"));
  const QString logPath = shots.filePath(QStringLiteral("uploader-log.txt"));
  if (!wizard.saveEditableText(logPath)) return fail(QStringLiteral("the log box was not shown"));
  say(QStringLiteral("walkthrough: the uploader's log is in ") + logPath);

  if (!wizard.isEnabled(kNext)) return fail(QStringLiteral("the update failed"));
  if (keys) {
    // Next is the default button: Enter presses it from the switch.
    say(QStringLiteral("walkthrough: Enter with focus on ") + wizard.focusedName());
    wizard.press(Qt::Key_Return);
  } else {
    wizard.click(kNext, 5s);
  }
  if (!reach(5)) return fail(QStringLiteral("step5 was not shown"));
  say(QStringLiteral("walkthrough: PASS: the update finished; pressing Finish"));
  press(kFinish, 5s);
  QTest::qWait(5000);
  return fail(QStringLiteral("Finish did not end the program"));
}
