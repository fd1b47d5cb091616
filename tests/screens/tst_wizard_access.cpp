// The wizard without a mouse and with a screen reader: where focus goes,
// what Enter presses, how focus shows, what is announced, and the log's menu
// that lets a user send the log.
#include <QApplication>
#include <QBoxLayout>
#include <QClipboard>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QMenu>
#include <QRegularExpression>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <cmath>

#include "close_during_write_dialog.h"
#include "details_switch.h"
#include "log_box.h"
#include "log_view.h"
#include "screens_test_support.h"
#include "step_header.h"
#include "step_page.h"
#include "text_label.h"
#include "wizard_button.h"
#include "wizard_texts.h"

using namespace nemora;
using namespace nemora::test;

namespace {

// Relative luminance and contrast ratio as WCAG 2 defines them.
double luminance(const QColor& colour) {
  const auto channel = [](double value) {
    return value <= 0.04045 ? value / 12.92 : std::pow((value + 0.055) / 1.055, 2.4);
  };
  return 0.2126 * channel(colour.redF()) + 0.7152 * channel(colour.greenF()) +
         0.0722 * channel(colour.blueF());
}

double contrast(const QColor& a, const QColor& b) {
  const double la = luminance(a), lb = luminance(b);
  return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// The focus ring where it crosses the vertical line through the middle of a
// control, from the top: the first run of pixels that focus has changed by
// 3:1 or more, widened to every pixel of the same colour beside it.
struct RingCrossing {
  int thickness = 0;
  QColor colour;
  QColor outside;  // the pixel just before the run
  QColor inside;   // the pixel just after it
};

std::optional<RingCrossing> ringCrossing(const QImage& focused, const QImage& unfocused) {
  const int x = focused.width() / 2;
  const int half = focused.height() / 2;
  int y = 0;
  while (y < half && contrast(focused.pixelColor(x, y), unfocused.pixelColor(x, y)) < 3) ++y;
  if (y == half) return std::nullopt;
  const QColor colour = focused.pixelColor(x, y);
  const auto same = [&](int row) { return contrast(focused.pixelColor(x, row), colour) < 1.1; };
  int top = y, bottom = y;
  while (top > 0 && same(top - 1)) --top;
  while (bottom + 1 < half && same(bottom + 1)) ++bottom;
  if (top == 0) return std::nullopt;  // the run must lie inside the grab
  return RingCrossing{bottom - top + 1, colour, focused.pixelColor(x, top - 1),
                      focused.pixelColor(x, bottom + 1)};
}

// The control and a margin around it, as its window shows it.
QImage grabAround(QWidget* control) {
  constexpr int kMargin = 4;
  QWidget* window = control->window();
  const QRect area(control->mapTo(window, QPoint(0, 0)), control->size());
  return window->grab(area.adjusted(-kMargin, -kMargin, kMargin, kMargin)).toImage();
}

const QString kLog = QStringLiteral(
    "avrdude: Version 7.1\r\n"
    "avrdude: 設定ファイル C:\\Users\\山田\\avrdude.conf\r\n"
    "Writing | ##########\n"
    "\nReturn Code:0");
// kLog as Linux saves it.
const QString kLogWithLf = QStringLiteral(
    "avrdude: Version 7.1\n"
    "avrdude: 設定ファイル C:\\Users\\山田\\avrdude.conf\n"
    "Writing | ##########\n"
    "\nReturn Code:0");
// A log as a Linux uploader writes it.
const QString kLinuxLog = QStringLiteral(
    "avrdude: Version 7.1\n"
    "avrdude: 設定ファイル /home/山田/avrdude.conf\n"
    "Writing | ##########\n"
    "\nReturn Code:0");

// Checks text as the log's menu hands it out: the lines for support, each
// "Key: value" in their order, with the outcome that the write step shows,
// then an empty line and log. Check QTest::currentTestFailed() afterwards.
void checkSupportLog(const QString& text, const QString& outcome, const QString& log) {
  const QStringList keys{"Product", "Version", "OS", "Time", "Port", "Outcome", "Return code"};
  const QStringList lines = text.split(u'\n');
  QVERIFY2(lines.size() > keys.size() + 1, qPrintable(text));
  for (qsizetype i = 0; i < keys.size(); ++i) {
    QVERIFY2(lines[i].startsWith(keys[i] + QStringLiteral(": ")), qPrintable(text));
  }
  QCOMPARE(lines[0], QStringLiteral("Product: Nemora01 Update App"));
  QVERIFY(QDateTime::fromString(lines[3].mid(6), Qt::ISODate).isValid());
  QCOMPARE(lines[4], QStringLiteral("Port: /dev/ttyUSB0"));
  QCOMPARE(lines[5], QStringLiteral("Outcome: ") + outcome);
  QCOMPARE(lines[6], QStringLiteral("Return code: 0"));
  QCOMPARE(lines[7], QString());
  QCOMPARE(text.section(u'\n', 8), log);
}

}  // namespace

class WizardAccessTest : public QObject, private WizardWindowFixture {
  Q_OBJECT

 private:
  void show(int step, bool next, bool back, std::optional<int> returnCode = std::nullopt,
            const QString& header = QString()) {
    changeState([&](WizardState& s) {
      s.currentStep = stepAt(step);
      s.portsBefore = {};
      s.portsAfter = {QStringLiteral("/dev/ttyUSB0")};
      s.nextEnabled = next;
      s.backEnabled = back;
      s.uploadReturnCode = returnCode;
      s.writeHeaderText = header;
    });
  }

  WizardButton* button(const QString& name) const {
    if (name == "next") return wizard()->nextButton();
    if (name == "back") return wizard()->backButton();
    if (name == "finish") return wizard()->finishButton();
    return nullptr;
  }

 private slots:
  void initTestCase() {
    prepareFontAndPictures();
    QVERIFY(openWindow());
    app_->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(app_.get()));
  }

  void cleanupTestCase() { app_.reset(); }

  // Keys reach the window that the user works in.
  void init() {
    if (app_->isActiveWindow()) return;
    app_->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(app_.get()));
  }

  void focusStartsOnNext() {
    // Another window, so that its start is the one seen.
    MyApp other(fake_.work(), makeUploaderLayout(QStringLiteral("/tmp"), kWorkingFolderName),
                bundle_->bundle());
    other.resize(900, 750);
    other.show();
    other.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&other));
    QTRY_COMPARE(QApplication::focusWidget(), other.wizard()->nextButton());
    app_->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(app_.get()));
  }

  // The controls that Tab reaches in the wizard as it is shown, in the order
  // it reaches them, by kind and name.
  static QStringList tabOrder(const MyStatefulWidget& wizard) {
    QStringList order;
    for (QWidget* w = wizard.nextInFocusChain(); w != &wizard; w = w->nextInFocusChain()) {
      if (!wizard.isAncestorOf(w) || w->focusPolicy() == Qt::NoFocus || !w->isVisible()) continue;
      QAccessibleInterface* node = QAccessible::queryAccessibleInterface(w);
      order << QStringLiteral("%1 %2").arg(QString::fromLatin1(w->metaObject()->className()),
                                           node ? node->text(QAccessible::Name) : QString());
    }
    return order;
  }

  // The updater builds the steps after the first when it has shown the
  // first, or when the user leaves the first before that: the wizard then
  // goes on as if they had been there all along.
  void laterStepsBuiltWhenNeeded() {
    MyApp lazy(fake_.work(), makeUploaderLayout(QStringLiteral("/tmp"), kWorkingFolderName),
               bundle_->bundle(), nullptr, MyStatefulWidget::LaterSteps::BuiltWhenNeeded);
    MyStatefulWidget& steps = *lazy.wizard();
    lazy.resize(900, 750);
    lazy.show();
    lazy.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&lazy));
    QVERIFY(!steps.laterStepsBuilt());
    QVERIFY(!steps.page(Step::Preparation));
    QVERIFY(!steps.logBox());
    QTRY_COMPARE(QApplication::focusWidget(), steps.nextButton());

    QTest::keyClick(lazy.windowHandle(), Qt::Key_Return);
    QCOMPARE(steps.controller().state().currentStep, Step::Preparation);
    QVERIFY(steps.laterStepsBuilt());
    QVERIFY(steps.page(Step::Preparation)->isVisible());
    QVERIFY(!steps.page(Step::Introduction)->isVisible());
    QTRY_COMPARE(QApplication::focusWidget(), steps.nextButton());
    // The pages stand in the order of the steps, above the buttons, and Tab
    // meets the controls as in a wizard built at once.
    auto* column = static_cast<QBoxLayout*>(steps.layout());
    for (int i = 0; i < kStepCount; ++i) {
      QCOMPARE(column->indexOf(steps.page(stepAt(i))), 1 + i);
    }
    QVERIFY(column->indexOf(steps.buttonRow()) > kStepCount);
    MyApp atOnce(fake_.work(), makeUploaderLayout(QStringLiteral("/tmp"), kWorkingFolderName),
                 bundle_->bundle());
    atOnce.resize(900, 750);
    atOnce.show();
    QVERIFY(QTest::qWaitForWindowExposed(&atOnce));
    for (MyStatefulWidget* wizard : {&steps, atOnce.wizard()}) {
      wizard->controller().setState([](WizardState& s) {
        s.currentStep = Step::Writing;
        s.showDetails = true;
      });
      QTRY_VERIFY(wizard->logBox()->isVisible());
    }
    const QStringList order = tabOrder(steps);
    QCOMPARE(order, tabOrder(*atOnce.wizard()));
    QVERIFY2(order.indexOf(QStringLiteral("nemora::DetailsSwitch 詳細表示")) >= 0 &&
                 order.indexOf(QStringLiteral("nemora::DetailsSwitch 詳細表示")) <
                     order.indexOf(QStringLiteral("nemora::WizardButton 戻る")),
             qPrintable(order.join(u',')));

    // Built once: a second call changes nothing.
    QWidget* page = steps.page(Step::Writing);
    steps.buildLaterSteps();
    QCOMPARE(steps.page(Step::Writing), page);
    app_->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(app_.get()));
  }

  // Where focus is: a button, the switch, or the wizard itself ("wizard"),
  // which holds it while no button can be pressed.
  QWidget* focusTarget(const QString& name) const {
    if (name == "switch") return wizard()->detailsSwitch();
    if (name == "wizard") return wizard();
    return button(name);
  }

  void focusFollowsTheSteps_data() {
    QTest::addColumn<int>("stepBefore");
    QTest::addColumn<QString>("userFocus");  // where the user had put focus
    QTest::addColumn<int>("step");
    QTest::addColumn<bool>("next");
    QTest::addColumn<bool>("back");
    QTest::addColumn<int>("returnCode");  // -1: none
    QTest::addColumn<QString>("focused");
    QTest::newRow("a new step") << 1 << "back" << 2 << true << true << -1 << "next";
    QTest::newRow("nothing detected") << 2 << "next" << 3 << false << true << -1 << "back";
    QTest::newRow("the write starts") << 3 << "next" << 4 << false << false << -1 << "wizard";
    QTest::newRow("the write ends well") << 4 << "wizard" << 4 << true << false << 0 << "next";
    QTest::newRow("the write fails") << 4 << "wizard" << 4 << false << true << 1 << "back";
    // A key meant for the switch must not press the button instead.
    QTest::newRow("the write ends well, the user on the switch")
        << 4 << "switch" << 4 << true << false << 0 << "switch";
    QTest::newRow("the write fails, the user on the switch")
        << 4 << "switch" << 4 << false << true << 1 << "switch";
    QTest::newRow("the last step") << 4 << "switch" << 5 << true << true << -1 << "finish";
  }

  void focusFollowsTheSteps() {
    QFETCH(int, stepBefore);
    QFETCH(QString, userFocus);
    QFETCH(int, step);
    QFETCH(bool, next);
    QFETCH(bool, back);
    QFETCH(int, returnCode);
    QFETCH(QString, focused);
    // On the write step, a write in progress: both buttons disabled.
    const bool writing = stepBefore == 4;
    show(stepBefore == 4 ? 3 : stepBefore, true, true);
    if (writing) show(4, false, false);
    QWidget* before = focusTarget(userFocus);
    before->setFocus();
    QTRY_COMPARE(QApplication::focusWidget(), before);

    show(step, next, back, returnCode < 0 ? std::nullopt : std::optional(returnCode));
    QTRY_COMPARE(QApplication::focusWidget(), focusTarget(focused));

    // Redraws that change neither leave focus where the user puts it.
    if (!before->isVisible() || !before->isEnabled()) return;
    before->setFocus();
    QTRY_COMPARE(QApplication::focusWidget(), before);
    changeState([](WizardState& s) { s.uploadLog += QStringLiteral("more\n"); });
    QCOMPARE(QApplication::focusWidget(), before);
  }

  void enterPresses_data() {
    QTest::addColumn<int>("step");
    QTest::addColumn<bool>("next");
    QTest::addColumn<QString>("focus");
    QTest::addColumn<int>("stepAfter");
    QTest::newRow("focused Next") << 1 << true << "next" << 2;
    QTest::newRow("focused Back") << 1 << true << "back" << 0;
    QTest::newRow("Next, the default, from the switch") << 4 << true << "switch" << 5;
    QTest::newRow("disabled Next, from the switch") << 4 << false << "switch" << 4;
  }

  void enterPresses() {
    QFETCH(int, step);
    QFETCH(bool, next);
    QFETCH(QString, focus);
    show(step, next, true, step == 4 ? std::optional(0) : std::nullopt);
    QWidget* target =
        focus == "switch" ? static_cast<QWidget*>(wizard()->detailsSwitch()) : button(focus);
    target->setFocus();
    QTRY_COMPARE(QApplication::focusWidget(), target);
    // Through the window, as the key arrives from the keyboard.
    QTest::keyClick(app_->windowHandle(), Qt::Key_Return);
    QTEST(stepIndex(wizard()->controller().state().currentStep), "stepAfter");
  }

  void defaultButtonIsKnownToAssistiveTechnology() {
    show(1, true, true);
    wizard()->nextButton()->setFocus();
    QTRY_VERIFY(wizard()->nextButton()->hasFocus());
    const auto nodes = visibleNodes(wizard());
    const auto next = findNode(nodes, QAccessible::Button, texts::kNext);
    const auto back = findNode(nodes, QAccessible::Button, texts::kBack);
    QVERIFY(next && back);
    QVERIFY(next->state.defaultButton);
    QVERIFY(!back->state.defaultButton);
    QVERIFY(next->state.focused);
  }

  // The keys scroll the content area from anywhere; Tab reaches the area
  // while it has something to scroll, and then the keys scroll it there.
  void contentScrollsFromTheKeyboard() {
    show(3, true, true);  // its content fits
    QCOMPARE(wizard()->currentPage()->contentArea()->focusPolicy(), Qt::NoFocus);

    show(1, true, true);  // its content is taller than the area
    QScrollArea* area = wizard()->currentPage()->contentArea();
    QScrollBar* bar = area->verticalScrollBar();
    QVERIFY(bar->maximum() > 0);
    bar->setValue(0);
    QVERIFY(wizard()->nextButton()->hasFocus());
    QTest::keyClick(app_->windowHandle(), Qt::Key_PageDown);
    QVERIFY(bar->value() > 0);
    QTest::keyClick(app_->windowHandle(), Qt::Key_PageUp);
    QCOMPARE(bar->value(), 0);

    bool reached = false;
    for (int i = 0; i < 10 && !reached; ++i) {
      QTest::keyClick(app_->windowHandle(), Qt::Key_Tab);
      reached = area->hasFocus();
    }
    QVERIFY(reached);
    QTest::keyClick(app_->windowHandle(), Qt::Key_Down);
    QVERIFY(bar->value() > 0);
    // The last line comes into view, and the keys stay with the area.
    for (int i = 0; i < 10; ++i) QTest::keyClick(app_->windowHandle(), Qt::Key_PageDown);
    QCOMPARE(bar->value(), bar->maximum());
    QVERIFY(area->hasFocus());
    QCOMPARE(wizard()->controller().state().currentStep, Step::Preparation);
  }

  void focusRingsStandOut_data() {
    QTest::addColumn<QString>("control");
    QTest::newRow("Next") << "next";
    QTest::newRow("Back") << "back";
    QTest::newRow("Finish") << "finish";
    QTest::newRow("switch off") << "switch off";
    QTest::newRow("switch on") << "switch on";
    QTest::newRow("log") << "log";
    QTest::newRow("the question's button") << "question";
    QTest::newRow("content area") << "area";
  }

  // Measured on the drawn pixels: the ring is at least 2 thick, and it
  // stands out 3:1 against what focus replaced and against both sides.
  void focusRingsStandOut() {
    QFETCH(QString, control);
    std::unique_ptr<CloseDuringWriteDialog> question;
    QWidget* target = nullptr;
    if (control == "question") {
      question = std::make_unique<CloseDuringWriteDialog>(wizard());
      question->show();
      QVERIFY(QTest::qWaitForWindowActive(question.get()));
      target = question->quitButton();
    } else if (control == "area") {
      show(1, true, true);  // its content is taller than the area
      target = wizard()->currentPage()->contentArea();
    } else if (control.startsWith("switch") || control == "log") {
      show(4, true, true, 0);
      changeState([&](WizardState& s) {
        s.showDetails = control != "switch off";
        s.uploadLog = kLog;
      });
      target = control == "log" ? static_cast<QWidget*>(wizard()->logBox()->view())
                                : wizard()->detailsSwitch();
    } else {
      show(control == "finish" ? 5 : 2, true, true);
      target = button(control);
    }
    // The ring of the log is the border of its box.
    QWidget* drawn = control == "log" ? wizard()->logBox() : target;
    QTest::mouseMove(app_.get(), QPoint(1, 1));

    target->clearFocus();
    QTRY_VERIFY(!target->hasFocus());
    const QImage unfocused = grabAround(drawn);
    target->setFocus(Qt::TabFocusReason);
    QTRY_VERIFY(target->hasFocus());
    const QImage focused = grabAround(drawn);

    const auto ring = ringCrossing(focused, unfocused);
    QVERIFY2(ring, "focus changes nothing by 3:1");
    const QString measured = QStringLiteral("ring %1 (%2 thick), outside %3, inside %4")
                                 .arg(ring->colour.name())
                                 .arg(ring->thickness)
                                 .arg(ring->outside.name(), ring->inside.name());
    QVERIFY2(ring->thickness >= 2, qPrintable(measured));
    QVERIFY2(contrast(ring->colour, ring->outside) >= 3, qPrintable(measured));
    QVERIFY2(contrast(ring->colour, ring->inside) >= 3, qPrintable(measured));
  }

  void headerChangesAreAnnounced_data() {
    QTest::addColumn<int>("step");
    QTest::addColumn<int>("returnCode");  // -1: none
    QTest::addColumn<QString>("header");
    QTest::addColumn<QString>("announced");
    QTest::newRow("a new step") << 2 << -1 << QString() << QStringLiteral("接続");
    QTest::newRow("the write ends")
        << 4 << 0 << QStringLiteral("書き込み完了") << QStringLiteral("書き込み完了");
    QTest::newRow("the write fails")
        << 4 << 1 << QStringLiteral("書き込み中") << QStringLiteral("書き込み失敗");
  }

  void headerChangesAreAnnounced() {
    QFETCH(int, step);
    QFETCH(int, returnCode);
    QFETCH(QString, header);
    QFETCH(QString, announced);
    show(step == 2 ? 1 : 4, false, false, std::nullopt, QStringLiteral("書き込み中"));
    QSignalSpy announcements(wizard(), &MyStatefulWidget::headerAnnounced);
    show(step, true, true, returnCode < 0 ? std::nullopt : std::optional(returnCode), header);
    QCOMPARE(announcements.count(), 1);
    QCOMPARE(announcements.at(0).at(0).toString(), announced);
    QCOMPARE(wizard()->currentPage()->header()->headerText(), announced);

    // An unchanged header is not read out again.
    changeState([](WizardState& s) { s.uploadLog += QStringLiteral("more\n"); });
    QCOMPARE(announcements.count(), 1);
  }

  void ringKeepsItsLabel() {
    show(4, false, false, std::nullopt, QStringLiteral("書き込み中"));
    const auto nodes = visibleNodes(wizard());
    QVERIFY(findNode(nodes, QAccessible::ProgressBar, QStringLiteral("Linear progress indicator")));
  }

  void logMenu_data() {
    QTest::addColumn<QString>("action");
    QTest::addColumn<QString>("opener");
    QTest::addColumn<QString>("log");
    // The log part of what the menu hands out.
    QTest::addColumn<QString>("handedOut");
    QTest::newRow("copy, opened by a right click") << texts::kCopyLog << "mouse" << kLog << kLog;
    QTest::newRow("save, opened by Shift+F10") << texts::kSaveLog << "key" << kLog << kLogWithLf;
    QTest::newRow("save, a Linux uploader's log")
        << texts::kSaveLog << "mouse" << kLinuxLog << kLinuxLog;
  }

  // Copy hands the log out as the wizard holds it (line ends and all), not
  // as the box shows it; save writes it with this system's line ends (here
  // Linux's). Both put the lines for support first, whose outcome is what
  // the screen says: after a write that failed part-way, the log ends as
  // after a good one.
  void logMenu() {
    QFETCH(QString, action);
    QFETCH(QString, opener);
    QFETCH(QString, log);
    QFETCH(QString, handedOut);
    show(4, true, false, 0);
    changeState([&log](WizardState& s) {
      s.showDetails = true;
      s.devicePort = QStringLiteral("/dev/ttyUSB0");
      s.writeHeaderText = texts::kWriteFailureHeader;
      s.writeMessage = texts::kErrorInLogMessage;
      s.uploadLog = log;
    });
    LogView* view = wizard()->logBox()->view();
    QTRY_VERIFY(view->isVisible());
    const QString shownHeader = wizard()->currentPage()->header()->headerText();
    QCOMPARE(shownHeader, QStringLiteral("ファームウェアの書き込みに失敗しました"));
    const auto labels = wizard()->currentPage()->findChildren<TextLabel*>();
    QVERIFY(std::any_of(labels.begin(), labels.end(), [](const TextLabel* label) {
      return label->isVisible() && label->text() == texts::kErrorInLogMessage;
    }));
    const QString outcome = shownHeader + QStringLiteral(" / ") + texts::kErrorInLogMessage;
    QGuiApplication::clipboard()->clear();

    QTemporaryDir folder;
    const QString savedPath = folder.filePath(QStringLiteral("log.txt"));
    QStringList menuTexts;
    QString suggestedName;
    // One timer for each: a timer does not fire again while its own slot
    // is still running, and the chosen action opens the file chooser from
    // inside the menu's slot.
    QTimer menuDriver, chooserDriver;
    menuDriver.setInterval(20);
    chooserDriver.setInterval(20);
    connect(&menuDriver, &QTimer::timeout, this, [&] {
      auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
      if (!menu) return;
      menuDriver.stop();
      for (QAction* item : menu->actions()) {
        menuTexts << item->text();
        if (item->text() == action) menu->setActiveAction(item);
      }
      QTest::keyClick(menu, Qt::Key_Return);
    });
    connect(&chooserDriver, &QTimer::timeout, this, [&] {
      auto* chooser = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
      if (!chooser) return;
      chooserDriver.stop();
      suggestedName = QFileInfo(chooser->selectedFiles().value(0)).fileName();
      chooser->selectFile(savedPath);
      static_cast<QDialog*>(chooser)->accept();
    });
    menuDriver.start();
    chooserDriver.start();

    if (opener == "mouse") {
      QWidget* area = view->viewport();
      QTest::mouseClick(app_->windowHandle(), Qt::RightButton, {},
                        area->mapTo(app_.get(), area->rect().center()));
    } else {
      view->setFocus();
      QTRY_VERIFY(view->hasFocus());
      QTest::keyClick(app_->windowHandle(), Qt::Key_F10, Qt::ShiftModifier);
    }
    QCOMPARE(menuTexts,
             (QStringList{QStringLiteral("すべてコピー"), QStringLiteral("ファイルに保存…")}));
    // The box itself shows the log alone.
    QVERIFY(!view->toPlainText().contains(QStringLiteral("Product:")));

    if (action == texts::kCopyLog) {
      checkSupportLog(QGuiApplication::clipboard()->text(), outcome, handedOut);
      return;
    }
    QTRY_VERIFY(!suggestedName.isEmpty());
    QVERIFY2(QRegularExpression(QStringLiteral("^nemora01-update-log-\\d{8}-\\d{6}\\.txt$"))
                 .match(suggestedName)
                 .hasMatch(),
             qPrintable(suggestedName));
    QFile saved(savedPath);
    QVERIFY(saved.open(QIODevice::ReadOnly));
    const QByteArray bytes = saved.readAll();
    QVERIFY2(!bytes.contains('\r'), bytes.constData());
    checkSupportLog(QString::fromUtf8(bytes), outcome, handedOut);
    if (QTest::currentTestFailed()) return;
    const QString shots = qEnvironmentVariable("NEMORA_SCREENSHOT_DIR");
    if (!shots.isEmpty() && log == kLog) {
      QDir().mkpath(shots);
      QFile::remove(QDir(shots).filePath(QStringLiteral("saved-log.txt")));
      QVERIFY(saved.copy(QDir(shots).filePath(QStringLiteral("saved-log.txt"))));
    }
  }
};

QTEST_MAIN(WizardAccessTest)
#include "tst_wizard_access.moc"
