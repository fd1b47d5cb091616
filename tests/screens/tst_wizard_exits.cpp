// The unsupported-version dialog can only be left through "OK", and both "OK"
// and Finish end the program with exit code 0.
#include <QApplication>
#include <QProcess>
#include <QTest>
#include <QWindow>
#include <cstdio>

#include "application_font.h"
#include "my_app.h"
#include "my_stateful_widget.h"
#include "screens_test_support.h"
#include "step_page.h"
#include "unsupported_version_dialog.h"
#include "wizard_button.h"

using namespace nemora;
using namespace nemora::test;

namespace {

// Drives the wizard on unsupported firmware and checks how it can be left. A working exit would
// take the test runner down with it, so the exit cases run in a second process of this same
// executable: main sees the flag and hands the next argument to ExitChild instead of starting the
// tests. The parent then judges the child by its printed line and its exit code. The other slots
// work on the fixture's window, which init opens and cleanup destroys around each of them.
const char kChildFlag[] = "--exit-child";

// Exit code of a child that got past the click: the exit did not happen.
constexpr int kNoExit = 3;

// Runs in the child process: reaches the button like a user and clicks it.
class ExitChild : private WizardWindowFixture {
 public:
  // Returns 4 to 7 when it cannot get as far as the click and kNoExit after it. None of its own
  // results is 0, so a 0 seen by the parent comes from the program's exit.
  int run(const QString& exit) {
    // The child never goes through initTestCase, so it sets up the font and the bundle itself
    // before the window opens.
    applyApplicationFont(*qApp, fontBundle());
    fake_.unsupportedFirmware = true;
    bundle_ = std::make_unique<TestBundle>();
    if (!openWindow()) return 4;

    QPushButton* button = nullptr;
    if (exit == QStringLiteral("finish")) {
      // Jumps to the last step through the state, so no write has to run first; the events are
      // processed before the button is looked up.
      wizard()->controller().setState([](WizardState& s) { s.currentStep = Step::Done; });
      QCoreApplication::processEvents();
      button = wizard()->finishButton();
    } else {
      QTest::mouseClick(wizard()->nextButton(), Qt::LeftButton);
      if (!wizard()->unsupportedVersionDialog()) return 5;
      if (!QTest::qWaitForWindowExposed(wizard()->unsupportedVersionDialog())) return 6;
      button = wizard()->unsupportedVersionDialog()->okButton();
    }
    if (!button->isVisible()) return 7;
    // The parent matches this line to learn which button was reached. It is flushed before the
    // click because nothing after the click runs when the exit works.
    std::printf("clicking %s\n", qPrintable(button->text()));
    std::fflush(stdout);
    QTest::mouseClick(button, Qt::LeftButton);
    // Lets an exit that was only queued by the click still happen before the child reports
    // failure.
    QCoreApplication::processEvents();
    return kNoExit;
  }
};

}  // namespace

class WizardExitsTest : public QObject, private WizardWindowFixture {
  Q_OBJECT

 private slots:
  void initTestCase() { prepareFontAndPictures(); }

  // Runs before each data row too, so a row cannot inherit an open dialog or a changed step from
  // the one before.
  void init() {
    fake_.unsupportedFirmware = true;
    QVERIFY(openWindow());
  }

  void cleanup() { app_.reset(); }

  void supportedFirmwareOpensNoDialog() {
    // Overrides what init set, with the window already open. This relies on the version not being
    // judged before Next is clicked.
    fake_.unsupportedFirmware = false;
    QTest::mouseClick(wizard()->nextButton(), Qt::LeftButton);
    QTRY_COMPARE(wizard()->currentPage(), wizard()->page(Step::Preparation));
    QCOMPARE(wizard()->unsupportedVersionDialog(), nullptr);
  }

  void dialogCoversTheNextStep() {
    QTest::mouseClick(wizard()->nextButton(), Qt::LeftButton);
    UnsupportedVersionDialog* dialog = wizard()->unsupportedVersionDialog();
    QVERIFY(dialog);
    QVERIFY(QTest::qWaitForWindowExposed(dialog));
    QTRY_COMPARE(wizard()->currentPage(), wizard()->page(Step::Preparation));
    QVERIFY(dialog->isModal());
    QCOMPARE(QApplication::activeModalWidget(), dialog);

    const auto nodes = visibleNodes(dialog);
    QCOMPARE(nodes.first().role, QAccessible::Dialog);
    QCOMPARE(nodes.first().name, QStringLiteral("非対応のファームウェアバージョンです。"));
    QCOMPARE(
        namesOf(nodes, {QAccessible::StaticText}),
        (QStringList{"非対応のファームウェアバージョンです。", "アプリケーションを終了します。"}));
    QCOMPARE(namesOf(nodes, {QAccessible::Button}), QStringList{"OK"});
  }

  void dialogStaysOpen_data() {
    QTest::addColumn<QString>("attempt");
    QTest::newRow("Escape") << "escape";
    QTest::newRow("click beside the dialog") << "click outside";
    QTest::newRow("close request") << "close";
  }

  void dialogStaysOpen() {
    QFETCH(QString, attempt);
    QTest::mouseClick(wizard()->nextButton(), Qt::LeftButton);
    UnsupportedVersionDialog* dialog = wizard()->unsupportedVersionDialog();
    QVERIFY(dialog);
    QVERIFY(QTest::qWaitForWindowExposed(dialog));
    QTRY_COMPARE(wizard()->currentPage(), wizard()->page(Step::Preparation));

    if (attempt == "escape") {
      QTest::keyClick(dialog, Qt::Key_Escape);
    } else if (attempt == "click outside") {
      // Through the window system, as a real click arrives: on Back, which
      // would otherwise return to the first step.
      QWidget* back = wizard()->backButton();
      const QPoint at = back->mapTo(app_.get(), back->rect().center());
      // Makes sure the point is beside the dialog; a click landing on the dialog would prove
      // nothing about the window behind it.
      QVERIFY(!dialog->geometry().contains(app_->mapToGlobal(at)));
      QTest::mouseClick(app_->windowHandle(), Qt::LeftButton, Qt::NoModifier, at);
    } else {
      // QWidget::close returns false when the widget refuses the close event.
      QVERIFY(!dialog->close());
    }
    QCoreApplication::processEvents();
    QVERIFY(dialog->isVisible());
    QCOMPARE(QApplication::activeModalWidget(), dialog);
    // Would differ if the click had got through to Back.
    QCOMPARE(wizard()->controller().state().currentStep, Step::Preparation);
  }

  void exitsWithCodeZero_data() {
    QTest::addColumn<QString>("exit");
    QTest::addColumn<QString>("label");
    QTest::newRow("Finish") << "finish" << QStringLiteral("終了");
    QTest::newRow("the dialog's OK") << "ok" << QStringLiteral("OK");
  }

  void exitsWithCodeZero() {
    QFETCH(QString, exit);
    QFETCH(QString, label);
    QProcess child;
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(QCoreApplication::applicationFilePath(), {QString::fromLatin1(kChildFlag), exit});
    QVERIFY(child.waitForStarted());
    QVERIFY(child.waitForFinished(60000));
    const QString output = QString::fromUtf8(child.readAllStandardOutput());
    // Exit code 0 alone does not show that the intended button was clicked, so the label is
    // checked first.
    QVERIFY2(output.contains(QStringLiteral("clicking ") + label), qPrintable(output));
    // The exit code means something only after a normal exit, so a crash has to fail here.
    QCOMPARE(child.exitStatus(), QProcess::NormalExit);
    QCOMPARE(child.exitCode(), 0);
  }
};

int main(int argc, char** argv) {
  QApplication application(argc, argv);
  const QStringList arguments = QApplication::arguments();
  const auto flag = arguments.indexOf(QString::fromLatin1(kChildFlag));
  // With the arguments "program --exit-child ok" the flag is at 1, and 2 < 3 lets run receive
  // "ok". This comes before qExec, which would take the flag for an option of its own.
  if (flag >= 0 && flag + 1 < arguments.size()) return ExitChild().run(arguments.at(flag + 1));
  WizardExitsTest test;
  QTEST_SET_MAIN_SOURCE_PATH
  return QTest::qExec(&test, argc, argv);
}

#include "tst_wizard_exits.moc"
