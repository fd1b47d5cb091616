// How the wizard uses the window: the content area follows the window's
// height, scrolls what does not fit, and nothing jumps when the log box is
// switched.
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>

#include "details_switch.h"
#include "log_box.h"
#include "log_view.h"
#include "my_app.h"
#include "my_stateful_widget.h"
#include "screens_test_support.h"
#include "step_page.h"
#include "wizard_button.h"

using namespace nemora;
using namespace nemora::test;

namespace {

// Measures the wizard's widgets in one window that the slots share, opened in initTestCase and
// destroyed in cleanupTestCase. Nothing resets it in between, so each slot begins with showStep,
// which writes the state fields the checks depend on. Where sizes matter, resizeWindow follows.
// Both let the layouts settle before anything is measured. Widgets with different parents are
// compared through inWindow, which maps their rectangles to the coordinates of the window.
QRect inWindow(QWidget* widget) {
  return QRect(widget->mapTo(widget->window(), QPoint(0, 0)), widget->size());
}

}  // namespace

class WizardLayoutTest : public QObject, private WizardWindowFixture {
  Q_OBJECT

 private:
  // Arguments left out are reset, not kept: without them the return code becomes empty and the log
  // becomes an empty text. Details are switched off each time. Back is disabled only for a write
  // under way: showStep(4) disables it, while showStep(4, 1) and showStep(3) leave it enabled.
  void showStep(int step, std::optional<int> returnCode = std::nullopt,
                const QString& log = QString()) {
    changeState([&](WizardState& s) {
      s.uploadReturnCode = returnCode;
      s.uploadLog = log;
      s.currentStep = stepAt(step);
      // No port before and one after, so step 3 is shown with a newly found port.
      s.portsBefore = {};
      s.portsAfter = {QStringLiteral("/dev/ttyUSB0")};
      s.showDetails = false;
      // On the write step without a return code, a write under way.
      s.backEnabled = step != 4 || returnCode.has_value();
    });
    // A failed check inside changeState returns only from changeState, so the failure has to be
    // asked for here to stop.
    if (QTest::currentTestFailed()) return;
    QCOMPARE(wizard()->currentPage(), wizard()->page(stepAt(step)));
    settleLayouts();
  }

  // Polls, because the window system may apply a new size later than the call. The content area
  // must come to 60 % of the height, rounded: 750 gives 450, and 728 gives 436.8, so 437. The
  // current page needs a content area, so this cannot be used on step 5, where it is null.
  void resizeWindow(int width, int height) {
    app_->resize(width, height);
    QTRY_COMPARE(app_->size(), QSize(width, height));
    QTRY_COMPARE(wizard()->currentPage()->contentArea()->height(), qRound(0.6 * height));
    settleLayouts();
  }

 private slots:
  void initTestCase() {
    prepareFontAndPictures();
    QVERIFY(openWindow());
  }

  void cleanupTestCase() { app_.reset(); }

  // The same content of step 1 overflows at a window height of 750, where the area has 450 pixels,
  // and fits at 1060, where it has 636.
  void contentAreaFollowsTheWindow_data() {
    QTest::addColumn<int>("step");
    QTest::addColumn<int>("height");
    QTest::addColumn<bool>("scrolls");
    QTest::newRow("step 1 in the opening window") << 1 << 750 << true;
    QTest::newRow("step 1 in a taller window") << 1 << 1060 << false;
    QTest::newRow("step 2 in the opening window") << 2 << 750 << false;
    QTest::newRow("step 0 in a taller window") << 0 << 1000 << false;
    QTest::newRow("step 4 at 800") << 4 << 800 << false;
    // Windows cut to a small screen's work area keep their buttons in reach.
    QTest::newRow("step 1 on a 1280 x 720 screen") << 1 << 720 << true;
    QTest::newRow("step 1 on a 1366 x 768 screen with a task bar") << 1 << 728 << true;
    QTest::newRow("step 1 on a 1920 x 1080 screen at 150 %") << 1 << 688 << true;
    QTest::newRow("step 4 on a 1920 x 1080 screen at 150 %") << 4 << 688 << false;
  }

  void contentAreaFollowsTheWindow() {
    QFETCH(int, step);
    QFETCH(int, height);
    QFETCH(bool, scrolls);
    showStep(step);
    resizeWindow(900, height);

    QScrollArea* area = wizard()->currentPage()->contentArea();
    QCOMPARE(area->height(), qRound(0.6 * height));
    QCOMPARE(wizard()->contentAreaHeight(), qRound(0.6 * height));
    QScrollBar* bar = area->verticalScrollBar();
    // A scroll bar's maximum is 0 when the content fits, so a positive one means that something is
    // hidden.
    QCOMPARE(bar->maximum() > 0, scrolls);
    if (scrolls) {
      // The hidden part is reachable by scrolling inside the area.
      bar->setValue(bar->maximum());
      // The scroll area moves its widget up by the bar's value, so at the end of the range the
      // widget sits at minus the maximum. The bar then goes back to 0 because later rows use the
      // same page.
      QCOMPARE(area->widget()->y(), -bar->maximum());
      bar->setValue(0);
    }

    // The button row stays below the area and inside the window.
    const QRect buttons = inWindow(wizard()->buttonRow());
    QVERIFY(wizard()->nextButton()->isVisible());
    QVERIFY(buttons.top() >= inWindow(area).bottom());
    QVERIFY2(app_->rect().contains(inWindow(wizard()->nextButton())),
             qPrintable(QStringLiteral("next at %1,%2")
                            .arg(inWindow(wizard()->nextButton()).bottom())
                            .arg(app_->height())));
  }

  void lastStepHasNoContentArea() {
    showStep(5);
    QCOMPARE(wizard()->currentPage()->contentArea(), nullptr);
    QVERIFY(wizard()->finishButton()->isVisible());
    QVERIFY(app_->rect().contains(inWindow(wizard()->finishButton())));
  }

  void switchKeepsTheLayout_data() {
    QTest::addColumn<int>("returnCode");  // -2: none yet
    QTest::addColumn<int>("boxHeight");
    QTest::newRow("while writing") << -2 << 270;
    QTest::newRow("uploader failed") << 1 << 200;
  }

  // Takes the rectangles of the box and the button row while the log is hidden and expects exactly
  // the same ones after switching it on and after switching it off again, so a shift of one pixel
  // fails.
  void switchKeepsTheLayout() {
    QFETCH(int, returnCode);
    QFETCH(int, boxHeight);
    showStep(4, returnCode == -2 ? std::nullopt : std::optional(returnCode),
             QStringLiteral("avrdude: Device signature = 1E 95 30\n"));
    resizeWindow(900, 750);
    LogBox* box = wizard()->logBox();
    QCOMPARE(box->height(), boxHeight);
    QCOMPARE(box->width(), 800);
    // The first click must switch the log on, which holds only if it starts hidden.
    QVERIFY(!box->view()->isVisible());
    const QRect boxBefore = inWindow(box);
    const QRect buttonsBefore = inWindow(wizard()->buttonRow());

    QTest::mouseClick(wizard()->detailsSwitch(), Qt::LeftButton);
    QTRY_VERIFY(box->view()->isVisible());
    settleLayouts();
    // The click has to reach the controller's state as well as the switch and the view, so each is
    // checked.
    QVERIFY(wizard()->controller().state().showDetails);
    QVERIFY(wizard()->detailsSwitch()->isChecked());
    QCOMPARE(box->view()->toPlainText(), QStringLiteral("avrdude: Device signature = 1E 95 30\n"));
    QCOMPARE(inWindow(box), boxBefore);
    QCOMPARE(inWindow(wizard()->buttonRow()), buttonsBefore);

    QTest::mouseClick(wizard()->detailsSwitch(), Qt::LeftButton);
    QTRY_VERIFY(!box->view()->isVisible());
    settleLayouts();
    QVERIFY(!wizard()->controller().state().showDetails);
    QCOMPARE(inWindow(box), boxBefore);
    QCOMPARE(inWindow(wizard()->buttonRow()), buttonsBefore);
  }

  // showStep has turned the details off, so the state can become true only through the key.
  void switchWorksFromTheKeyboard() {
    showStep(4);
    wizard()->detailsSwitch()->setFocus();
    QTest::keyClick(wizard()->detailsSwitch(), Qt::Key_Space);
    QTRY_VERIFY(wizard()->controller().state().showDetails);
  }

  // Puts text in the log, starts another write from step 3 and checks that none of the old text is
  // left in the view.
  void newWriteStartsAFreshLog() {
    showStep(4);
    const QString firstLog = QStringLiteral("first write\nfailed\n");
    showStep(4, std::nullopt, firstLog);
    QCOMPARE(wizard()->logBox()->view()->toPlainText(), firstLog);
    // Next on step 3 clears the log; the new write's output replaces the old.
    showStep(3);
    QTest::mouseClick(wizard()->nextButton(), Qt::LeftButton);
    QTRY_COMPARE(wizard()->currentPage(), wizard()->page(Step::Writing));
    QCOMPARE(wizard()->logBox()->view()->toPlainText(), QString());
    // Appends instead of assigning, so text left over from the first write would show up in front
    // of the new line.
    changeState([](WizardState& s) { s.uploadLog += QStringLiteral("second write\n"); });
    QCOMPARE(wizard()->logBox()->view()->toPlainText(), QStringLiteral("second write\n"));
  }
};

QTEST_MAIN(WizardLayoutTest)
#include "tst_wizard_layout.moc"
