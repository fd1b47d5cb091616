/*
 * Tests the wizard's step controller without files, firmware or serial ports: fake operations
 * stand in for the real ones, note their calls and change the state as the controller expects. A
 * table drives Next and Back from each step and compares the whole outcome, including what must
 * stay untouched. The other tests cover what needs the event loop or several presses: merged
 * redraws, a failing upload and a retry after a serial error. The upload log and return code are
 * global to the process, so they are reset before each run.
 */
#include <QPromise>
#include <QSignalSpy>
#include <QTest>
#include <memory>

#include "process_values.h"
#include "stdout_capture.h"
#include "step_controller.h"

using nemora::_MyStatefulWidgetState;
using nemora::WizardOperations;
using nemora::WizardState;
using test_support::StdoutCapture;

namespace {

// Records which operations the controller ran; each behaves the way the
// controller relies on.
struct FakeOperations {
  // The names in the order of the calls; each operation adds its name before doing anything else,
  // so a call that fails is counted too.
  QStringList calls;
  bool unsupportedFirmware = false;
  QStringList portsNow;
  int serialFailuresLeft = 0;
  std::optional<QString> uploadPort;
  // Held here so that a test can end the upload when it likes, with success or an exception, after
  // the controller has received the future.
  std::shared_ptr<QPromise<void>> upload = std::make_shared<QPromise<void>>();

  void failSerialOnce() { serialFailuresLeft = 1; }

  // The operations capture this, so the fake must outlive the controller that gets them; the tests
  // declare it first for that reason.
  WizardOperations make() {
    WizardOperations ops;
    ops.moveFiles = [this] {
      calls << QStringLiteral("moveFiles");
      // The future is finished before it is returned, so the controller has nothing to wait for
      // and the test can check the step right after the press.
      QPromise<void> done;
      done.start();
      done.finish();
      return done.future();
    };
    ops.checkFirmwareVersion = [this] {
      calls << QStringLiteral("checkFirmwareVersion");
      return unsupportedFirmware;
    };
    ops.openUnsupportedVersionDialog = [this] { calls << QStringLiteral("dialog"); };
    ops.recordPortsBefore = [this](_MyStatefulWidgetState& wizard) {
      calls << QStringLiteral("recordPortsBefore");
      // The listing runs inside the state update and can fail there.
      wizard.setState([this](WizardState& s) {
        // Set before the possible throw, so that a failed listing leaves the ratio at 0.3 and
        // portsBefore as it was.
        s.progressRatio = 0.3;
        if (serialFailuresLeft-- > 0) throw std::runtime_error("libserialport could not be loaded");
        s.portsBefore = portsNow;
      });
    };
    ops.detectDevicePort = [this](_MyStatefulWidgetState& wizard) {
      calls << QStringLiteral("detectDevicePort");
      wizard.setState([this](WizardState& s) {
        s.progressRatio = 0.4;
        s.portsAfter = portsNow;
        // Only exactly one more port than before counts as the device. With 1 port before and 2
        // now, the last one becomes devicePort; with 1 and 1, Next is disabled and devicePort
        // keeps its old value.
        if (s.portsAfter.size() == s.portsBefore.size() + 1) {
          s.devicePort = s.portsAfter.last();
        } else {
          s.nextEnabled = false;
        }
      });
    };
    ops.uploadFirmware = [this](_MyStatefulWidgetState&, const std::optional<QString>& port) {
      calls << QStringLiteral("uploadFirmware");
      uploadPort = port;
      // Started but not finished, so the state while the upload is running can be checked.
      upload->start();
      return upload->future();
    };
    return ops;
  }
};

// A state far from the initial one, to show what an action changes and
// what it keeps.
WizardState busyState(int step) {
  WizardState s;
  s.currentStep = step;
  s.portsBefore = {QStringLiteral("/dev/ttyS0")};
  s.portsAfter = {QStringLiteral("/dev/ttyS0"), QStringLiteral("/dev/ttyUSB0")};
  s.devicePort = QStringLiteral("/dev/ttyUSB0");
  // None of the actions sets this ratio, so finding it afterwards shows that the ratio was left
  // alone.
  s.progressRatio = 0.77;
  s.writeHeaderText = QStringLiteral("header");
  s.writeMessage = QStringLiteral("message");
  s.showDetails = true;
  s.nextEnabled = false;
  s.backEnabled = false;
  return s;
}

}  // namespace

// Qt Test runs each private slot as a test, except init and actions_data: the first runs before
// every test and table row, the second supplies the rows for actions.
class StepControllerTest : public QObject {
  Q_OBJECT

 private slots:
  void init() {
    auto& values = nemora::processValues();
    // Neither value is empty, so a test can tell whether the action cleared them.
    values.uploadLog = QStringLiteral("old log");
    values.uploadReturnCode = QStringLiteral("1");
  }

  void actions_data() {
    QTest::addColumn<int>("step");
    QTest::addColumn<QString>("action");
    QTest::addColumn<bool>("unsupported");
    QTest::addColumn<QStringList>("ports");
    QTest::addColumn<QStringList>("expectedCalls");
    QTest::addColumn<int>("expectedStep");
    QTest::addColumn<double>("expectedRatio");
    QTest::addColumn<QString>("expectedHeader");
    QTest::addColumn<QString>("expectedMessage");
    QTest::addColumn<bool>("expectedNext");
    QTest::addColumn<bool>("expectedBack");
    QTest::addColumn<bool>("logCleared");

    const QStringList none;
    const QStringList twoPorts{QStringLiteral("/dev/ttyS0"), QStringLiteral("/dev/ttyUSB0")};
    const QStringList staging{QStringLiteral("moveFiles"), QStringLiteral("checkFirmwareVersion")};
    const QString header = QStringLiteral("header");
    const QString message = QStringLiteral("message");
    // Next: the row's ratio, header and enables are those after the action.
    QTest::newRow("next 0, supported") << 0 << "next" << false << none << staging << 1 << 0.2
                                       << header << message << false << false << false;
    // An unsupported version adds the dialog to the calls, yet the wizard still moves on to step
    // 1.
    QTest::newRow("next 0, unsupported")
        << 0 << "next" << true << none << (staging + QStringList{QStringLiteral("dialog")}) << 1
        << 0.2 << header << message << false << false << false;
    QTest::newRow("next 1") << 1 << "next" << false << twoPorts
                            << QStringList{QStringLiteral("recordPortsBefore")} << 2 << 0.3
                            << header << message << false << false << false;
    // For Next at step 2 the expectedNext column is not read; actions works the value out from the
    // port counts instead.
    QTest::newRow("next 2, found")
        << 2 << "next" << false << twoPorts << QStringList{QStringLiteral("detectDevicePort")} << 3
        << 0.4 << header << message << false << false << false;
    QTest::newRow("next 2, same ports") << 2 << "next" << false << QStringList{"/dev/ttyS0"}
                                        << QStringList{QStringLiteral("detectDevicePort")} << 3
                                        << 0.4 << header << message << false << false << false;
    // Starting the upload changes the header and clears the old log and return code, while the
    // ratio stays at 0.77.
    QTest::newRow("next 3") << 3 << "next" << false << none
                            << QStringList{QStringLiteral("uploadFirmware")} << 4 << 0.77
                            << QStringLiteral("書き込み中") << message << false << false << true;
    QTest::newRow("next 4") << 4 << "next" << false << none << none << 5 << 0.77 << header
                            << message << false << false << false;
    // Step 5 is the last one: Next stays there and calls no operation.
    QTest::newRow("next 5") << 5 << "next" << false << none << none << 5 << 0.77 << header
                            << message << false << false << false;
    // Back returns to the start and keeps the header, the switch, Back's
    // enable, the ports and the port.
    QTest::newRow("back 0") << 0 << "back" << false << none << none << 0 << 0.77 << header
                            << message << false << false << false;
    // From any later step Back gives the same result: step 0, ratio 0.1, an empty message and Next
    // enabled.
    for (int step = 1; step <= 5; ++step) {
      QTest::addRow("back %d", step) << step << "back" << false << none << none << 0 << 0.1
                                     << header << QString() << true << false << false;
    }
  }

  // Puts the wizard into the busy state at the row's step, presses one button and compares the
  // result with the row and with a copy of the earlier state. The handlers are called directly,
  // mostly with both buttons disabled, so the rows also expect them to act whatever the enables
  // say.
  void actions() {
    QFETCH(int, step);
    QFETCH(QString, action);
    QFETCH(bool, unsupported);
    QFETCH(QStringList, ports);
    QFETCH(QStringList, expectedCalls);

    FakeOperations fake;
    fake.unsupportedFirmware = unsupported;
    fake.portsNow = ports;
    _MyStatefulWidgetState wizard(fake.make());
    wizard.setState([step, &action](WizardState& s) {
      s = busyState(step);
      // Detection can only take Next's enable away, so it starts enabled.
      if (step == 2 && action == QLatin1String("next")) s.nextEnabled = true;
    });
    // A copy, since the action changes the state held by the wizard.
    const WizardState before = wizard.state();

    StdoutCapture out;
    action == QLatin1String("next") ? wizard.onNextPressed() : wizard.onBackPressed();
    const QStringList lines = out.lines();

    const WizardState& after = wizard.state();
    QCOMPARE(fake.calls, expectedCalls);
    QTEST(after.currentStep, "expectedStep");
    QTEST(after.progressRatio, "expectedRatio");
    QTEST(after.writeHeaderText, "expectedHeader");
    QTEST(after.writeMessage, "expectedMessage");
    QTEST(after.backEnabled, "expectedBack");
    QCOMPARE(after.showDetails, before.showDetails);

    const bool isNext = action == QLatin1String("next");
    if (isNext) {
      // value(0) gives an empty string when nothing was printed, so the comparison fails instead
      // of reading past the end of the list.
      QCOMPARE(lines.value(0),
               QStringLiteral("DEBUG: Continue button clicked. State:%1").arg(step));
    } else {
      QVERIFY(lines.isEmpty());
    }

    // Next enables: only detection and the start of the write change them.
    if (isNext && step == 2) {
      // The same rule as in the fake detection: busyState has 1 port before, so 2 ports leave Next
      // enabled and 1 disables it.
      QCOMPARE(after.nextEnabled, ports.size() == before.portsBefore.size() + 1);
    } else {
      QTEST(after.nextEnabled, "expectedNext");
    }
    if (isNext && step == 1) QCOMPARE(after.portsBefore, ports);
    if (isNext && step == 2) QCOMPARE(after.portsAfter, ports);
    // Each port list may change only in the step that records it; everywhere else it must equal
    // the copy taken before the action.
    if (!(isNext && step == 1)) QCOMPARE(after.portsBefore, before.portsBefore);
    if (!(isNext && step == 2)) {
      QCOMPARE(after.portsAfter, before.portsAfter);
      QCOMPARE(after.devicePort, before.devicePort);
    }
    if (isNext && step == 3) QCOMPARE(fake.uploadPort, before.devicePort);

    QFETCH(bool, logCleared);
    const auto& values = nemora::processValues();
    // Compared both ways: init filled the values, so a row with logCleared false also proves that
    // they were kept.
    QCOMPARE(values.uploadLog.isEmpty(), logCleared);
    QCOMPARE(values.uploadReturnCode.isEmpty(), logCleared);
  }

  void oneRedrawAfterTheAction() {
    FakeOperations fake;
    _MyStatefulWidgetState wizard(fake.make());
    QSignalSpy redraws(&wizard, &_MyStatefulWidgetState::redrawRequested);
    StdoutCapture out;
    wizard.onNextPressed();  // two state updates: the ratio and the step
    QCOMPARE(wizard.state().currentStep, 1);
    // No redraw is signalled during the press itself; it arrives once the event loop runs, which
    // the next line allows.
    QCOMPARE(redraws.count(), 0);
    QTRY_COMPARE(redraws.count(), 1);
    // Leaves time for a second redraw to show up, as the line above is satisfied by the first.
    QTest::qWait(20);
    QCOMPARE(redraws.count(), 1);
  }

  void jobFailureShowsTheErrorAndEnablesBack() {
    FakeOperations fake;
    _MyStatefulWidgetState wizard(fake.make());
    wizard.setState([](WizardState& s) { s = busyState(3); });
    StdoutCapture out;
    wizard.onNextPressed();
    QCOMPARE(wizard.state().currentStep, 4);
    QCOMPARE(wizard.state().backEnabled, false);

    // The exception has to be stored before finish, which ends the future. The controller reacts
    // through the event loop, hence the waiting check on Back.
    fake.upload->setException(std::make_exception_ptr(std::runtime_error("Input file not found.")));
    fake.upload->finish();
    QTRY_VERIFY(wizard.state().backEnabled);
    QCOMPARE(wizard.state().writeHeaderText, QStringLiteral("エラーが発生しました"));
    QCOMPARE(wizard.state().writeMessage,
             QStringLiteral("戻るを押下しはじめからやり直してください。"));
    QCOMPARE(wizard.state().nextEnabled, false);
    // init set the code to 1, so an empty one shows that the start of the upload cleared it and
    // the failure did not fill it.
    QVERIFY(nemora::processValues().uploadReturnCode.isEmpty());
    QVERIFY(out.text().contains(QStringLiteral("Input file not found.")));
  }

  void serialErrorKeepsTheStepUntilARetrySucceeds() {
    FakeOperations fake;
    fake.portsNow = {QStringLiteral("/dev/ttyS0")};
    fake.failSerialOnce();
    _MyStatefulWidgetState wizard(fake.make());
    wizard.setState([](WizardState& s) { s.currentStep = 1; });

    // Lets the redraw requested by the setState above go out before the spy exists, so that the
    // single redraw counted below belongs to the failed press.
    QTest::qWait(1);
    QSignalSpy redraws(&wizard, &_MyStatefulWidgetState::redrawRequested);
    StdoutCapture out;
    wizard.onNextPressed();
    QCOMPARE(wizard.state().currentStep, 1);
    QCOMPARE(wizard.state().progressRatio, 0.3);  // what ran before the error stays
    QTRY_COMPARE(redraws.count(), 1);             // and is drawn
    QVERIFY(wizard.state().portsBefore.isEmpty());
    QVERIFY(out.text().contains(QStringLiteral("libserialport could not be loaded")));

    // The fake has used up its one failure, so the same press now lists the ports and moves on.
    // The count of 2 below shows that the operation ran again.
    wizard.onNextPressed();
    QCOMPARE(wizard.state().currentStep, 2);
    QCOMPARE(wizard.state().portsBefore, fake.portsNow);
    QCOMPARE(fake.calls.count(QStringLiteral("recordPortsBefore")), 2);
  }

  void stepTitlesCannotBeTapped() {
    FakeOperations fake;
    _MyStatefulWidgetState wizard(fake.make());
    wizard.setState([](WizardState& s) { s.currentStep = 2; });
    // One tap ahead and one back, as neither direction may change the step.
    wizard.onStepTapped(4);
    wizard.onStepTapped(0);
    QCOMPARE(wizard.state().currentStep, 2);
  }
};

// No test needs a display: a QCoreApplication provides the event loop that the waiting checks rely
// on.
QTEST_GUILESS_MAIN(StepControllerTest)
#include "step_controller_test.moc"
