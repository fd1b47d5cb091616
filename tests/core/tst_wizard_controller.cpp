/*
 * Drives WizardController through its button handlers and compares its state, the order of the
 * work it asked for and the text it printed. FakeWork replaces the real work: a test sets its
 * answers before the press that asks for them, and reads afterwards what was recorded. The upload
 * job it makes does nothing by itself, so a test plays the uploader by emitting the job's signals,
 * whose effects can be read at once. Staging results, redraws and the port watch need a running
 * event loop, so those tests wait. Functions ending in _data fill the table for their test.
 */
#include <QDateTime>
#include <QPointer>
#include <QPromise>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QSysInfo>
#include <QTest>
#include <chrono>
#include <memory>
#include <vector>

#include "line_endings.h"
#include "private_directory.h"
#include "stdout_capture.h"
#include "support_log.h"
#include "wizard_controller.h"

using nemora::StagingRecord;
using nemora::Step;
using nemora::UploaderLayout;
using nemora::UploadJob;
using nemora::WizardController;
using nemora::WizardState;
using test_support::StdoutCapture;

// Lets QTest::addColumn and QFETCH carry this type through a test table. The macro specialises a
// Qt template, so it has to stand at global scope, outside the unnamed namespace below.
Q_DECLARE_METATYPE(std::optional<nemora::UsbDeviceList>)

namespace {

// A job that does nothing until the test makes it report, or until it is
// told that the device has gone: then it ends as a job that stopped its
// uploader does.
class FakeUploadJob : public UploadJob {
 public:
  using UploadJob::UploadJob;
  // Emits nothing, so the write stays open after the press that starts it until a test sends the
  // next report.
  void start() override { started = true; }
  // The call is recorded before the signal, because the controller handles the end of the write
  // during the emit. Nothing of the job is touched after it. The result has no exit code, as a
  // stopped uploader returned none.
  void deviceGone() override {
    if (calls) *calls << QStringLiteral("deviceGone");
    emit finished(
        {nemora::UploadOutcome::ConnectionLost, std::nullopt, nemora::UploaderStop::PortGone});
  }
  // Tells a job that was merely made from one that the controller also started.
  bool started = false;
  // Where the work records what it was asked to do.
  QStringList* calls = nullptr;
};

// Records which work the controller ran; each piece answers as told.
class FakeWork : public nemora::WizardWork {
 public:
  // One entry for each request, in order. actions() compares the whole list, so a new entry in an
  // override, or a changed order, changes the expected lists there; other tests count single
  // entries.
  QStringList calls;
  bool unsupportedFirmware = false;
  // The answer of listPortNames() once serialFailuresLeft is used up and while listingsToCome is
  // empty.
  QStringList portsNow;
  // How many of the next listings throw. With 1, the first call finds 1 > 0 and throws, leaving 0;
  // the second finds 0 and answers. The count goes on below zero after that, which changes
  // nothing.
  int serialFailuresLeft = 0;
  // Listings that come before portsNow, in order; none: that listing fails.
  // The last one repeats.
  QList<std::optional<QStringList>> listingsToCome;
  // The port and, further down, the record that the last makeUploadJob() was given, kept for
  // comparison.
  std::optional<QString> uploadPort;
  // When set, it wins over stagingResult, so a test of a failed staging need not clear the default
  // result.
  std::exception_ptr stagingError;
  // What staging completes with; none leaves the staging unfinished.
  std::optional<StagingRecord> stagingResult = StagingRecord();
  // The promises of unfinished stagings, oldest first.
  std::vector<std::unique_ptr<QPromise<StagingRecord>>> unfinishedStagings;
  StagingRecord uploadRecord;
  // None means that the user lacks no group.
  std::optional<QString> missingGroup;
  // None stands for a system where no USB list is taken, which differs from an empty list.
  std::optional<nemora::UsbDeviceList> usbDevices;
  // This phrase and the next decide what the two log questions answer: a plain search, so a test
  // controls the answer through the log text it emits.
  QString deniedPhrase = QStringLiteral("Permission denied");
  QString busyPhrase = QStringLiteral("Device or resource busy");
  // The controller owns the job, so this pointer only watches it. It turns null when the job is
  // deleted, which is how a test sees that an ended job was let go.
  QPointer<FakeUploadJob> job;

  // Answers in one of three ways: a future that fails, one that already has its record, or one
  // that stays open until the test finishes its promise.
  QFuture<StagingRecord> copyAssetsToWorkingDirectory(const UploaderLayout&) override {
    calls << QStringLiteral("copyAssets");
    // Held by pointer so that an open staging can move into unfinishedStagings and outlive this
    // call.
    auto done = std::make_unique<QPromise<StagingRecord>>();
    // Taken first, since the promise may be moved away before the function returns.
    QFuture<StagingRecord> future = done->future();
    done->start();
    if (stagingError) {
      done->setException(stagingError);
    } else if (stagingResult) {
      done->addResult(*stagingResult);
    } else {
      // Keeping the promise keeps the staging open: a QPromise destroyed before finish() cancels
      // its future, and the controller would see a cancelled staging instead of a slow one.
      unfinishedStagings.push_back(std::move(done));
      return future;
    }
    // Needed after an exception as well as after a result: until then the future counts as running
    // and its continuations do not run.
    done->finish();
    return future;
  }
  bool isFirmwareVersionSupported() override {
    calls << QStringLiteral("isFirmwareVersionSupported");
    return !unsupportedFirmware;
  }
  // Three sources in a fixed order: the failures still due, then the queued listings, then
  // portsNow. The call is recorded before any of them, so a listing that throws is counted too.
  QStringList listPortNames() override {
    calls << QStringLiteral("listPortNames");
    // The decrement happens on each call, whether it throws or not.
    if (serialFailuresLeft-- > 0) throw std::runtime_error("libserialport could not be loaded");
    if (!listingsToCome.isEmpty()) {
      // The last one stays.
      const std::optional<QStringList> listing =
          listingsToCome.size() > 1 ? listingsToCome.takeFirst() : listingsToCome.first();
      // The same text as above, which the port watch test looks for in the printed lines.
      if (!listing) throw std::runtime_error("libserialport could not be loaded");
      return *listing;
    }
    return portsNow;
  }
  // The name is part of the entry, so the expected list also checks which port was probed.
  void probePort(const QString& name) override { calls << QStringLiteral("probePort ") + name; }
  std::optional<nemora::UsbDeviceList> listUsbDevices() override {
    calls << QStringLiteral("listUsbDevices");
    return usbDevices;
  }
  std::optional<QString> missingSerialPortGroup() override {
    calls << QStringLiteral("missingSerialPortGroup");
    return missingGroup;
  }
  bool logShowsPortAccessDenied(const QString& log) override {
    calls << QStringLiteral("logShowsPortAccessDenied");
    return log.contains(deniedPhrase);
  }
  bool logShowsPortBusy(const QString& log) override {
    calls << QStringLiteral("logShowsPortBusy");
    return log.contains(busyPhrase);
  }
  // Hands the job to the controller and keeps a watching pointer, a copy of the port and a copy of
  // the record.
  std::unique_ptr<UploadJob> makeUploadJob(const UploaderLayout&,
                                           const std::optional<QString>& devicePort,
                                           const StagingRecord& staged) override {
    calls << QStringLiteral("makeUploadJob");
    uploadPort = devicePort;
    uploadRecord = staged;
    auto made = std::make_unique<FakeUploadJob>();
    // The job writes into this object's list, so that its deviceGone entry lines up with the other
    // calls. The FakeWork must therefore still exist when the job is told.
    made->calls = &calls;
    // Read before the return, which moves the ownership out of made.
    job = made.get();
    return made;
  }
};

// The controller over a FakeWork that the test keeps a hand on.
struct Wizard {
  // Declared before the controller because members are initialised in that order and the
  // controller's initialiser takes this pointer over. From then on the controller owns the object;
  // the pointer is for use while the Wizard lives, and must not be deleted here.
  FakeWork* work = new FakeWork;
  WizardController controller{
      std::unique_ptr<FakeWork>(work),
      nemora::makeUploaderLayout(QStringLiteral("/tmp/wizard-test"), nemora::kWorkingFolderName)};
};

// A state far from the initial one, to show what an action changes and
// what it keeps.
WizardState busyState(int step) {
  // The values differ from what the actions write: a ratio of 0.77, for example, is none of the
  // 0.1 to 0.4 that the steps set, so a row that expects 0.77 shows that the ratio was left alone.
  WizardState s;
  s.currentStep = nemora::stepAt(step);
  s.portsBefore = {QStringLiteral("/dev/ttyS0")};
  // One port more than portsBefore, and that one is devicePort, as after a detection that found
  // the device.
  s.portsAfter = {QStringLiteral("/dev/ttyS0"), QStringLiteral("/dev/ttyUSB0")};
  s.devicePort = QStringLiteral("/dev/ttyUSB0");
  s.progressRatio = 0.77;
  s.writeHeaderText = QStringLiteral("header");
  s.writeMessage = QStringLiteral("message");
  s.showDetails = true;
  // Both buttons start disabled, so an action that enables one shows in the comparison.
  s.nextEnabled = false;
  s.backEnabled = false;
  // The log and the return code belong to an earlier write; a new write has to remove both.
  s.uploadLog = QStringLiteral("old log");
  s.uploadReturnCode = 1;
  return s;
}

}  // namespace

// The types that the tables below use as columns, declared here ahead of the functions that use
// them.
Q_DECLARE_METATYPE(std::exception_ptr)
Q_DECLARE_METATYPE(std::optional<QString>)
Q_DECLARE_METATYPE(std::optional<int>)
Q_DECLARE_METATYPE(std::optional<nemora::UploadResult>)

class WizardControllerTest : public QObject {
  Q_OBJECT

 private slots:
  // One row for each button and starting step. The values after the row's name must follow the
  // order of the columns, since QTest matches them by position.
  void actions_data() {
    QTest::addColumn<int>("step");
    QTest::addColumn<QString>("action");
    QTest::addColumn<bool>("unsupported");
    // What a listing returns during the action; rows whose action lists no ports leave it empty.
    QTest::addColumn<QStringList>("ports");
    QTest::addColumn<QStringList>("expectedCalls");
    QTest::addColumn<int>("expectedStep");
    QTest::addColumn<double>("expectedRatio");
    QTest::addColumn<QString>("expectedHeader");
    QTest::addColumn<QString>("expectedMessage");
    QTest::addColumn<bool>("expectedNext");
    QTest::addColumn<bool>("expectedBack");
    // Covers the log and the return code together: either both are removed or both stay.
    QTest::addColumn<bool>("logCleared");

    const QStringList none;
    const QStringList twoPorts{QStringLiteral("/dev/ttyS0"), QStringLiteral("/dev/ttyUSB0")};
    // The work of leaving step 0, in this order. The version is asked for even though the copying
    // may still be going on.
    const QStringList staging{QStringLiteral("copyAssets"),
                              QStringLiteral("isFirmwareVersionSupported")};
    const QStringList listing{QStringLiteral("listPortNames")};
    const QString usb = QStringLiteral("listUsbDevices");
    const QString header = QStringLiteral("header");
    const QString message = QStringLiteral("message");
    // Next: the row's ratio, header and enables are those after the action.
    QTest::newRow("next 0, supported") << 0 << "next" << false << none << staging << 1 << 0.2
                                       << header << message << false << false << false;
    // The same result as the row above: an unsupported version brings up a dialog, but does not
    // hold the wizard back.
    QTest::newRow("next 0, unsupported") << 0 << "next" << true << none << staging << 1 << 0.2
                                         << header << message << false << false << false;
    // The ports are listed first, so a listing that throws leaves the questions about the group
    // and the USB devices unasked.
    QTest::newRow("next 1") << 1 << "next" << false << twoPorts
                            << (listing +
                                QStringList{QStringLiteral("missingSerialPortGroup"), usb})
                            << 2 << 0.3 << header << message << false << false << false;
    // The state's earlier list holds ttyS0 alone, so ttyUSB0 is the one new port. It becomes the
    // device's port and is probed.
    QTest::newRow("next 2, found")
        << 2 << "next" << false << twoPorts
        << (listing + QStringList{usb, QStringLiteral("probePort /dev/ttyUSB0")}) << 3 << 0.4
        << header << message << false << false << false;
    // Nothing new is listed, so there is no probePort entry, yet the wizard still moves on to step
    // 3.
    QTest::newRow("next 2, same ports")
        << 2 << "next" << false << QStringList{"/dev/ttyS0"} << (listing + QStringList{usb}) << 3
        << 0.4 << header << message << false << false << false;
    // The one row that clears the log and the return code. The ratio stays at 0.77 and the message
    // stays as it was until the job reports something.
    QTest::newRow("next 3") << 3 << "next" << false << none
                            << QStringList{QStringLiteral("makeUploadJob")} << 4 << 0.77
                            << QStringLiteral("書き込み中") << message << false << false << true;
    // No work is asked for here: the step alone changes.
    QTest::newRow("next 4") << 4 << "next" << false << none << none << 5 << 0.77 << header
                            << message << false << false << false;
    // Step 5 is the last, so Next leaves it where it is.
    QTest::newRow("next 5") << 5 << "next" << false << none << none << 5 << 0.77 << header
                            << message << false << false << false;
    // Back returns to the start and keeps the header, the switch, Back's
    // enable, the ports and the port.
    QTest::newRow("back 0") << 0 << "back" << false << none << none << 0 << 0.77 << header
                            << message << false << false << false;
    // From steps 1 to 5 alike: step 0, ratio 0.1, an empty message and Next enabled. The old log
    // and return code stay, as they go when the next write starts.
    for (int step = 1; step <= 5; ++step) {
      QTest::addRow("back %d", step) << step << "back" << false << none << none << 0 << 0.1
                                     << header << QString() << true << false << false;
    }
  }

  // Puts the wizard into the row's step, presses one button and checks both what changed and what
  // did not.
  void actions() {
    QFETCH(int, step);
    QFETCH(QString, action);
    QFETCH(bool, unsupported);
    QFETCH(QStringList, ports);
    QFETCH(QStringList, expectedCalls);

    Wizard w;
    FakeWork& fake = *w.work;
    WizardController& wizard = w.controller;
    fake.unsupportedFirmware = unsupported;
    fake.portsNow = ports;
    // Attached before the press, since a spy counts only what is emitted after it was made.
    QSignalSpy dialogs(&wizard, &WizardController::unsupportedFirmwareVersion);
    // Replaces the whole state, so the row's step does not depend on how the wizard would have
    // reached it.
    wizard.setState([step, &action](WizardState& s) {
      s = busyState(step);
      // Detection can only take Next's enable away, so it starts enabled.
      if (step == 2 && action == QLatin1String("next")) s.nextEnabled = true;
    });
    // A copy, because state() gives access to the live state, which the press changes.
    const WizardState before = wizard.state();

    // Begins after setState, so the captured lines are those of the press alone.
    StdoutCapture out;
    action == QLatin1String("next") ? wizard.onNextPressed() : wizard.onBackPressed();
    const QStringList lines = out.lines();

    const WizardState& after = wizard.state();
    // Compares names, number and order, so an extra request fails the row just as a left-out one
    // does.
    QCOMPARE(fake.calls, expectedCalls);
    QCOMPARE(dialogs.count(), unsupported ? 1 : 0);
    // QTEST reads the expected value from the column named, so these columns need no QFETCH.
    QTEST(nemora::stepIndex(after.currentStep), "expectedStep");
    QTEST(after.progressRatio, "expectedRatio");
    QTEST(after.writeHeaderText, "expectedHeader");
    QTEST(after.writeMessage, "expectedMessage");
    QTEST(after.backEnabled, "expectedBack");
    QCOMPARE(after.showDetails, before.showDetails);

    const bool isNext = action == QLatin1String("next");
    if (isNext) {
      // value(0) gives an empty string when nothing was printed, so the comparison fails cleanly
      // instead of reading past the end. The number is the step before the press.
      QCOMPARE(lines.value(0),
               QStringLiteral("DEBUG: Continue button clicked. State:%1").arg(step));
    } else {
      QVERIFY(lines.isEmpty());
    }

    // Next enables: only detection and the start of the write change them.
    if (isNext && step == 2) {
      // Next stays enabled when exactly one port was added: 2 ports against 1 before gives true, 1
      // against 1 gives false. The expectedNext column is not read for these rows.
      QCOMPARE(after.nextEnabled, ports.size() == before.portsBefore.size() + 1);
    } else {
      QTEST(after.nextEnabled, "expectedNext");
    }
    // The first list is written on leaving step 1 and the second on leaving step 2. In the other
    // rows both must be the ones from busyState, and so must the device's port unless step 2 was
    // left.
    if (isNext && step == 1) QCOMPARE(after.portsBefore, ports);
    if (isNext && step == 2) QCOMPARE(after.portsAfter, ports);
    if (!(isNext && step == 1)) QCOMPARE(after.portsBefore, before.portsBefore);
    if (!(isNext && step == 2)) {
      QCOMPARE(after.portsAfter, before.portsAfter);
      QCOMPARE(after.devicePort, before.devicePort);
    }
    // Besides being made, the job must have been given the detected port and been started.
    if (isNext && step == 3) {
      QCOMPARE(fake.uploadPort, before.devicePort);
      QVERIFY(fake.job && fake.job->started);
    }

    QFETCH(bool, logCleared);
    // The old state had "old log" and code 1, so an empty log here can only come from the action.
    QCOMPARE(after.uploadLog.isEmpty(), logCleared);
    QCOMPARE(!after.uploadReturnCode.has_value(), logCleared);
  }

  // State updates ask for a redraw through the event loop, so several updates in one handler end
  // in a single redraw.
  void oneRedrawAfterTheAction() {
    Wizard w;
    WizardController& wizard = w.controller;
    QSignalSpy redraws(&wizard, &WizardController::redrawRequested);
    StdoutCapture out;
    wizard.onNextPressed();  // two state updates: the ratio and the step
    QCOMPARE(wizard.state().currentStep, Step::Preparation);
    // Still none: the request waits for the event loop, which has not run since the press.
    QCOMPARE(redraws.count(), 0);
    QTRY_COMPARE(redraws.count(), 1);
    // Gives a second redraw time to arrive; without the wait, the check after it would pass before
    // one could.
    QTest::qWait(20);
    QCOMPARE(redraws.count(), 1);
  }

  // Pairs each error that can end the job with the message on the screen. Errors about an unusable
  // folder add its path and the reason; others show the fixed text alone.
  void jobFailureShowsTheErrorAndEnablesBack_data() {
    QTest::addColumn<std::exception_ptr>("error");
    QTest::addColumn<QString>("message");

    using Reason = nemora::UnsafeDirectoryError::Reason;
    const QString fixed = QStringLiteral("戻るを押下しはじめからやり直してください。");
    const QString folder = QStringLiteral("/tmp/Nemora01FirmwareUpdater");
    // Builds the expected text: the fixed sentence, a line break, then the folder, the reason and
    // the advice to delete it.
    const auto refused = [&](const QString& path, const QString& reason) {
      return fixed + QStringLiteral("\n作業フォルダ「") + path +
             QStringLiteral("」を使用できません（") + reason +
             QStringLiteral("）。このフォルダを削除してからやり直してください。");
    };
    // The exception's own words are for the printed output and do not appear in the message.
    QTest::newRow("any other error")
        << std::make_exception_ptr(std::runtime_error("Input file not found.")) << fixed;
    QTest::newRow("working folder is a link")
        << std::make_exception_ptr(nemora::UnsafeDirectoryError(folder, Reason::SymbolicLink))
        << refused(folder, QStringLiteral("シンボリックリンクです"));
    // The message must name the folder that was refused, here the one inside the working folder,
    // as that is the one to delete.
    QTest::newRow("uploader folder is not a folder")
        << std::make_exception_ptr(nemora::UnsafeDirectoryError(folder + QStringLiteral("/avrdude"),
                                                                Reason::NotADirectory))
        << refused(folder + QStringLiteral("/avrdude"), QStringLiteral("フォルダではありません"));
    QTest::newRow("working folder of another user")
        << std::make_exception_ptr(nemora::UnsafeDirectoryError(folder, Reason::OtherOwner))
        << refused(folder, QStringLiteral("他のユーザーが所有しています"));
    QTest::newRow("working folder writable by others")
        << std::make_exception_ptr(nemora::UnsafeDirectoryError(folder, Reason::WritableByOthers))
        << refused(folder, QStringLiteral("他のユーザーも書き込めます"));
    QTest::newRow("working folder on a drive without access rights")
        << std::make_exception_ptr(nemora::UnsafeDirectoryError(folder, Reason::NoAccessRights))
        << refused(folder, QStringLiteral("アクセス権のないドライブにあります"));
  }

  // Ends a running write with an error and checks the screen, the buttons, the printed reason and
  // the release of the job.
  void jobFailureShowsTheErrorAndEnablesBack() {
    QFETCH(std::exception_ptr, error);
    QFETCH(QString, message);

    Wizard w;
    WizardController& wizard = w.controller;
    // Starting at step 3 with a port already found makes a single press enough to start the write.
    wizard.setState([](WizardState& s) { s = busyState(3); });
    StdoutCapture out;
    wizard.onNextPressed();
    QCOMPARE(wizard.state().currentStep, Step::Writing);
    // Back is off while the write runs, so its being on further down is the work of the failure.
    QCOMPARE(wizard.state().backEnabled, false);

    // Checked first, since the next line goes through the pointer.
    QVERIFY(w.work->job);
    // The controller handles the signal during the emit, so the state can be compared without
    // waiting.
    emit w.work->job->failed(error);
    QVERIFY(wizard.state().backEnabled);
    QCOMPARE(wizard.state().writeHeaderText, QStringLiteral("エラーが発生しました"));
    QCOMPARE(wizard.state().writeMessage, message);
    QCOMPARE(wizard.state().nextEnabled, false);
    // The press removed the earlier code 1, and a job that failed this way has none to put in its
    // place.
    QVERIFY(!wizard.state().uploadReturnCode);
    // An exception_ptr gives no direct access to its exception; throwing it again is the way to
    // its text.
    try {
      std::rethrow_exception(error);
    } catch (const std::exception& e) {
      QVERIFY(out.text().contains(QString::fromUtf8(e.what())));
    }
    // Waits, since the job need not be deleted during its own signal but may go once the event
    // loop runs.
    QTRY_VERIFY(!w.work->job);  // the ended job is let go
  }

  // The write is given what this pass's staging wrote, and nothing when
  // that staging failed, has not finished, or belongs to an earlier pass.
  void uploadGetsThisPassStagingRecord_data() {
    // The words are matched in the test body: they decide which answers the fake gives and which
    // promises are finished.
    QTest::addColumn<QString>("staging");
    QTest::addColumn<bool>("recorded");

    QTest::newRow("completed") << "completed" << true;
    QTest::newRow("failed") << "failed" << false;
    QTest::newRow("unfinished") << "unfinished" << false;
    QTest::newRow("an earlier pass's completes late") << "earlier pass" << false;
    QTest::newRow("this pass's completes after an earlier pass's") << "both passes" << true;
  }

  // Runs the wizard up to the write with the staging in the row's condition and compares the
  // record that reached makeUploadJob().
  void uploadGetsThisPassStagingRecord() {
    QFETCH(QString, staging);
    QFETCH(bool, recorded);

    // The fake passes the record on without reading it, so only its equality counts, not what its
    // entries say.
    const StagingRecord record{
        {QStringLiteral("avrdude/avrdude"), QByteArray(32, '\x11')},
        {QStringLiteral("avrdude/Nemora01_V1100.enc"), QByteArray(32, '\x22')},
    };
    Wizard w;
    FakeWork& fake = *w.work;
    WizardController& wizard = w.controller;
    // The same list is returned both times, so no new port is found; the presses lead to the write
    // all the same.
    fake.portsNow = {QStringLiteral("/dev/ttyUSB0")};
    StdoutCapture out;
    // The error alone is enough here, as it wins over the default result. The three remaining rows
    // clear the result, which leaves their stagings open.
    if (staging == QLatin1String("failed")) {
      fake.stagingError = std::make_exception_ptr(std::runtime_error("disk full"));
    } else if (staging == QLatin1String("completed")) {
      fake.stagingResult = record;
    } else {
      fake.stagingResult.reset();
    }
    if (staging == QLatin1String("earlier pass") || staging == QLatin1String("both passes")) {
      wizard.onNextPressed();  // the first pass's staging starts and stays unfinished
      // Gives up the pass while its staging is still open, so that its record can arrive late.
      wizard.onBackPressed();
    }
    wizard.onNextPressed();  // this pass's staging
    if (staging == QLatin1String("earlier pass") || staging == QLatin1String("both passes")) {
      // One open promise for each pass, oldest first: index 0 belongs to the pass that was given
      // up, index 1 to the current one.
      QCOMPARE(fake.unfinishedStagings.size(), size_t(2));
      if (staging == QLatin1String("both passes")) {
        // The current pass's staging ends first, and the wait lets its record be taken before the
        // older one ends.
        fake.unfinishedStagings[1]->addResult(record);
        fake.unfinishedStagings[1]->finish();
        QTest::qWait(1);
      }
      // A record unlike both expected values. If the late result were taken, the upload would get
      // "old" instead of the current record or nothing.
      fake.unfinishedStagings[0]->addResult(StagingRecord{{QStringLiteral("old"), {}}});
      fake.unfinishedStagings[0]->finish();
    }
    QTest::qWait(1);  // the staging's continuations run
    // From step 1 to the write. The waits above come first, because the record is handed over at
    // the last of these presses.
    for (int step = 1; step <= 3; ++step) wizard.onNextPressed();
    QCOMPARE(wizard.state().currentStep, Step::Writing);
    // Without a usable staging the upload gets an empty record, not the one of another pass.
    QCOMPARE(fake.uploadRecord, recorded ? record : StagingRecord());
  }

  // A staging error is printed, but it neither stops the step nor changes its ratio.
  void failedStagingIsReportedAndTheWizardGoesOn() {
    Wizard w;
    w.work->stagingError =
        std::make_exception_ptr(std::runtime_error("asset not found: assets/avrdude/avrdude.enc"));
    StdoutCapture out;
    w.controller.onNextPressed();
    QCOMPARE(w.controller.state().currentStep, Step::Preparation);
    QCOMPARE(w.controller.state().progressRatio, 0.2);
    // The error arrives through the future's continuation, so the line may come only after the
    // event loop has run.
    QTRY_VERIFY(out.text().contains(QStringLiteral(
        "DEBUG: Unhandled error in staging: asset not found: assets/avrdude/avrdude.enc")));
    w.controller.onNextPressed();
    QCOMPARE(w.controller.state().currentStep, Step::Connection);
  }

  // A listing that throws leaves the wizard at its step, and the same button tries again.
  void serialErrorKeepsTheStepUntilARetrySucceeds() {
    Wizard w;
    FakeWork& fake = *w.work;
    WizardController& wizard = w.controller;
    fake.portsNow = {QStringLiteral("/dev/ttyS0")};
    // The first listing throws and the second one answers.
    fake.serialFailuresLeft = 1;
    wizard.setState([](WizardState& s) { s.currentStep = Step::Preparation; });

    // Lets the redraw that setState asked for go out before the spy is attached, so the spy counts
    // only the one caused by the press.
    QTest::qWait(1);
    QSignalSpy redraws(&wizard, &WizardController::redrawRequested);
    StdoutCapture out;
    wizard.onNextPressed();
    QCOMPARE(wizard.state().currentStep, Step::Preparation);
    // The ratio is set before the ports are listed, so it already has the value of the next step
    // although the step did not change.
    QCOMPARE(wizard.state().progressRatio, 0.3);  // what ran before the error stays
    QTRY_COMPARE(redraws.count(), 1);             // and is drawn
    // The exception came before a list could be stored, so the initial empty one is still there.
    QVERIFY(wizard.state().portsBefore.isEmpty());
    QVERIFY(out.text().contains(QStringLiteral("libserialport could not be loaded")));

    wizard.onNextPressed();
    QCOMPARE(wizard.state().currentStep, Step::Connection);
    QCOMPARE(wizard.state().portsBefore, fake.portsNow);
    // The failed listing and the retry; the fake records a call before it throws.
    QCOMPARE(fake.calls.count(QStringLiteral("listPortNames")), 2);
  }

  // Each row gives the answer for two passes in a row, so a value kept from the first pass would
  // show in the second.
  void connectionStepKnowsWhetherTheUserLacksPortAccess_data() {
    QTest::addColumn<std::optional<QString>>("group");
    QTest::addColumn<std::optional<QString>>("groupNextPass");
    const std::optional<QString> none;
    QTest::newRow("a user outside dialout, who then joins it")
        << std::optional<QString>(QStringLiteral("dialout")) << none;
    QTest::newRow("a user outside uucp, who then joins it")
        << std::optional<QString>(QStringLiteral("uucp")) << none;
    // The other way round: nothing is lacking at first, and a group appears on the second pass.
    QTest::newRow("a user who may use serial ports, then a new device of another group")
        << none << std::optional<QString>(QStringLiteral("plugdev"));
  }

  // Walks to the connection step twice and changes the fake's answer in between.
  void connectionStepKnowsWhetherTheUserLacksPortAccess() {
    QFETCH(std::optional<QString>, group);
    QFETCH(std::optional<QString>, groupNextPass);
    Wizard w;
    w.work->missingGroup = group;
    StdoutCapture out;
    w.controller.onNextPressed();
    // Not asked yet after the first press: the question belongs to the press that leaves the
    // preparation step.
    QCOMPARE(w.controller.state().missingSerialPortGroup, std::optional<QString>());
    w.controller.onNextPressed();
    QCOMPARE(w.controller.state().currentStep, Step::Connection);
    QCOMPARE(w.controller.state().missingSerialPortGroup, group);

    // Asked again on the next pass: the user may have joined the group.
    w.controller.onBackPressed();
    // Set before the two presses that lead back to the connection step, where the new answer is
    // taken.
    w.work->missingGroup = groupNextPass;
    w.controller.onNextPressed();
    w.controller.onNextPressed();
    // In the first two rows the answer is now none, so the old group must have been removed and
    // not merely left in place.
    QCOMPARE(w.controller.state().missingSerialPortGroup, groupNextPass);
  }

  // Sets the log text and the way the uploader ended against the hints that follow. The column
  // "asked" says whether the log is searched for them at all.
  void uploaderThatMayNotOpenThePort_data() {
    QTest::addColumn<QString>("log");
    QTest::addColumn<int>("outcome");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<bool>("asked");
    QTest::addColumn<bool>("denied");
    QTest::addColumn<bool>("busy");
    QTest::addColumn<bool>("settingsRefused");

    const QString denied = QStringLiteral(
        "avrdude ser_open() OS error: cannot open port /dev/ttyUSB0: Permission denied\n");
    const QString busy = QStringLiteral(
        "avrdude ser_open() OS error: cannot open port /dev/ttyUSB0: Device or resource busy\n");
    // Also a port that cannot be opened, but for a reason without a hint, so the refusal to open
    // is not enough by itself.
    const QString gone = QStringLiteral(
        "avrdude ser_open() OS error: cannot open port /dev/ttyUSB0: No such file or directory\n");
    // The outcome travels through the table as a number, and the test casts it back before it
    // emits the result.
    const int exited = static_cast<int>(nemora::UploadOutcome::ExitedWithError);
    const int errorInLog = static_cast<int>(nemora::UploadOutcome::ErrorInLog);
    // avrdude for Windows, when the driver refused the port's settings.
    const QString comState = QStringLiteral(
        "avrdude ser_open() error: cannot set com-state for \\\\.\\COM5\r\n"
        "avrdude main() error: unable to open programmer arduino on port COM5\r\n");
    // The log is searched and the fake finds its phrase, so the denied flag alone is set.
    QTest::newRow("the failure view, permission denied")
        << denied << exited << 1 << true << true << false << false;
    QTest::newRow("the failure view, a port in use")
        << busy << exited << 1 << true << false << true << false;
    // Neither of the fake's phrases is in this log, so both of its answers are no. The hint about
    // the settings has no question in FakeWork and is set by the controller's side.
    QTest::newRow("the failure view, the driver refused the settings")
        << comState << exited << 1 << true << false << false << true;
    QTest::newRow("the failure view, another reason")
        << gone << exited << 1 << true << false << false << false;
    // Only the fixed failure view carries the hints.
    QTest::newRow("exit 0 with an error in the log")
        << denied << errorInLog << 0 << false << false << false << false;
    QTest::newRow("exit 0 with a port in use in the log")
        << busy << errorInLog << 0 << false << false << false << false;
    QTest::newRow("exit 0 with refused settings in the log")
        << comState << errorInLog << 0 << false << false << false << false;
    // A write that succeeded is not searched, and no flag is set.
    QTest::newRow("success") << QStringLiteral("avrdude done.  Thank you.\n")
                             << static_cast<int>(nemora::UploadOutcome::Succeeded) << 0 << false
                             << false << false << false;
  }

  // Starts with each hint still set from before, so the test sees both that the press removes them
  // and that the end of the write sets the right one.
  void uploaderThatMayNotOpenThePort() {
    QFETCH(QString, log);
    QFETCH(int, outcome);
    QFETCH(int, exitCode);
    QFETCH(bool, asked);
    QFETCH(bool, denied);
    QFETCH(bool, busy);
    QFETCH(bool, settingsRefused);

    Wizard w;
    WizardController& wizard = w.controller;
    // The press from step 3 starts a new write, whose hints must come from its own log.
    wizard.setState([](WizardState& s) {
      s = busyState(3);
      // From an earlier write.
      s.portAccessDenied = true;
      s.portBusy = true;
      s.portSettingsRefused = true;
      // Told at the connection step.
      s.missingSerialPortGroup = QStringLiteral("dialout");
    });
    StdoutCapture out;
    wizard.onNextPressed();
    // Removed at the start of the write, before any output exists.
    QVERIFY(!wizard.state().portAccessDenied);
    QVERIFY(!wizard.state().portBusy);
    QVERIFY(!wizard.state().portSettingsRefused);
    QVERIFY(w.work->job);
    // The group of the device's own node, now that it is plugged in.
    w.work->missingGroup = QStringLiteral("uucp");
    // The log has to come before the end: the hints are worked out when finished arrives, from
    // what was collected until then.
    emit w.work->job->logAppended(log);
    emit w.work->job->finished(
        {static_cast<nemora::UploadOutcome>(outcome), exitCode, std::nullopt});

    QCOMPARE(w.work->calls.contains(QStringLiteral("logShowsPortAccessDenied")), asked);
    QCOMPARE(w.work->calls.contains(QStringLiteral("logShowsPortBusy")), asked);
    QCOMPARE(wizard.state().portAccessDenied, denied);
    QCOMPARE(wizard.state().portBusy, busy);
    QCOMPARE(wizard.state().portSettingsRefused, settingsRefused);
    // The group is asked for again when the port was denied. In the other rows "dialout" from the
    // connection step stays, while a denied port brings the new answer, "uucp".
    QCOMPARE(w.work->calls.contains(QStringLiteral("missingSerialPortGroup")), denied);
    QCOMPARE(wizard.state().missingSerialPortGroup,
             denied ? QStringLiteral("uucp") : QStringLiteral("dialout"));
    // Follows the exit code: in these rows the outcome ExitedWithError goes with code 1 and the
    // other outcomes go with 0.
    QCOMPARE(wizard.uploaderExitedWithError(), exitCode != 0);
  }

  // When no new port appeared, the USB devices listed with the two port
  // lists say why: a device that arrived without a working driver, or none
  // at all. Where no USB list is taken, or when a port was found, nothing is
  // said.
  void detectionTellsWhyNoPortCame_data() {
    // Each row gives the ports and USB devices found at detection; the lists before it are the
    // same throughout, COM1 and the hub.
    QTest::addColumn<QStringList>("portsAfter");
    QTest::addColumn<std::optional<nemora::UsbDeviceList>>("usbAfter");
    QTest::addColumn<nemora::NoPortCause>("cause");
    QTest::addColumn<QString>("debugLine");
    using nemora::NoPortCause;
    using nemora::UsbDeviceList;
    const QStringList ports = {QStringLiteral("COM1")};
    // An identifier, a problem number and a service name, as the expected line below prints them.
    // The hub is in the earlier list as well, so it never counts as having arrived.
    const nemora::UsbDevice hub{QStringLiteral("USB\\ROOT_HUB30\\1"), 0, QStringLiteral("USBHUB3")};
    const nemora::UsbDevice noDriver{QStringLiteral("USB\\VID_2341&PID_0058\\NEMORA01"), 28,
                                     QString()};
    // The same identifier as the device above, but with no problem and with a service, so the
    // driver's state alone separates the two rows.
    const nemora::UsbDevice working{QStringLiteral("USB\\VID_2341&PID_0058\\NEMORA01"), 0,
                                    QStringLiteral("usbser")};
    // The hub was there before, so the line names just the one device that came and has a problem.
    QTest::newRow("a device without a driver")
        << ports << std::optional(UsbDeviceList{hub, noDriver}) << NoPortCause::DeviceWithoutDriver
        << QStringLiteral(
               "DEBUG: No new port; USB devices arrived without a working driver: "
               "USB\\VID_2341&PID_0058\\NEMORA01 (problem 28, service \"\")\n");
    // Comparing the lists leaves nothing new, which is the case of a device that never reached the
    // system.
    QTest::newRow("no device") << ports << std::optional(UsbDeviceList{hub})
                               << NoPortCause::NoUsbDevice
                               << QStringLiteral("DEBUG: No new port, and no USB device arrived\n");
    // A device came and its driver works, so neither explanation fits and nothing is printed.
    QTest::newRow("a working device, no port")
        << ports << std::optional(UsbDeviceList{hub, working}) << NoPortCause::Unknown << QString();
    QTest::newRow("no USB list") << ports << std::optional<UsbDeviceList>() << NoPortCause::Unknown
                                 << QString();
    // Two ports came: the count fails, but new ports did appear.
    QTest::newRow("two new ports")
        << QStringList{QStringLiteral("COM1"), QStringLiteral("COM5"), QStringLiteral("COM6")}
        << std::optional(UsbDeviceList{hub}) << NoPortCause::Unknown << QString();
    // The list still has a device with a problem, but one new port was found, so no cause is
    // looked for.
    QTest::newRow("the device found")
        << QStringList{QStringLiteral("COM1"), QStringLiteral("COM5")}
        << std::optional(UsbDeviceList{hub, noDriver}) << NoPortCause::Unknown << QString();
  }

  // Takes the first pair of lists in two presses, swaps the fake's answers and lets the third
  // press compare.
  void detectionTellsWhyNoPortCame() {
    QFETCH(QStringList, portsAfter);
    QFETCH(std::optional<nemora::UsbDeviceList>, usbAfter);
    QFETCH(nemora::NoPortCause, cause);
    QFETCH(QString, debugLine);

    Wizard w;
    FakeWork& fake = *w.work;
    WizardController& wizard = w.controller;
    // These answers serve the listing before the device is plugged in.
    fake.portsNow = {QStringLiteral("COM1")};
    fake.usbDevices =
        nemora::UsbDeviceList{{QStringLiteral("USB\\ROOT_HUB30\\1"), 0, QStringLiteral("USBHUB3")}};
    // From an earlier pass.
    wizard.setState([](WizardState& s) { s.noPortCause = nemora::NoPortCause::NoUsbDevice; });
    // To the preparation step and then to the connection step; the second press takes the first
    // ports and USB devices.
    wizard.onNextPressed();
    wizard.onNextPressed();
    // Makes sure that the first USB list was taken before the answers change; otherwise both would
    // be the later one.
    QCOMPARE(fake.calls.count(QStringLiteral("listUsbDevices")), 1);
    fake.portsNow = portsAfter;
    fake.usbDevices = usbAfter;
    // Placed after the first two presses, so the text holds what detection printed.
    StdoutCapture out;
    wizard.onNextPressed();
    QCOMPARE(fake.calls.count(QStringLiteral("listUsbDevices")), 2);
    QCOMPARE(wizard.state().currentStep, Step::Detection);
    // The state began with NoUsbDevice, so the rows that expect Unknown also show that an old
    // cause is removed.
    QCOMPARE(wizard.state().noPortCause, cause);
    if (!debugLine.isEmpty()) QVERIFY2(out.text().contains(debugLine), qPrintable(out.text()));
    // In rows without an expected line, nothing that begins this way may be printed.
    QVERIFY(!out.text().contains(QStringLiteral("No new port")) || !debugLine.isEmpty());
  }

  // Each start of the uploader that failed is a line of the log, with the
  // system's reason, and so is the copy that started instead. When none
  // started and the system's security settings refused one, the step says
  // so; any other reason keeps the error texts alone.
  void uploaderThatCouldNotStart_data() {
    // The failures come in the order of the attempts. The column "blocked" is what the screen
    // should say once no copy has started.
    QTest::addColumn<QList<nemora::StartFailure>>("failures");
    QTest::addColumn<bool>("startedInstead");
    QTest::addColumn<bool>("blocked");
    using nemora::StartFailure;
    // A later copy ran, so the earlier failure is a line in the log and no more.
    QTest::newRow("staged copy removed, the delivered one ran")
        << QList<StartFailure>{StartFailure::FileGone} << true << false;
    // The last reason is a file that is gone, yet the result is blocked: one refusal among the
    // attempts is enough, whatever its place.
    QTest::newRow("refused by policy twice, then by the file's absence")
        << QList<StartFailure>{StartFailure::BlockedByPolicy, StartFailure::BlockedByPolicy,
                               StartFailure::FileGone}
        << false << true;
    QTest::newRow("antivirus") << QList<StartFailure>{StartFailure::BlockedByAntivirus} << false
                               << true;
    QTest::newRow("access denied")
        << QList<StartFailure>{StartFailure::AccessDenied} << false << true;
    QTest::newRow("another reason") << QList<StartFailure>{StartFailure::Other} << false << false;
  }

  // Reports each failed start, then ends the write in one of two ways: another copy started and
  // succeeded, or none did.
  void uploaderThatCouldNotStart() {
    QFETCH(QList<nemora::StartFailure>, failures);
    QFETCH(bool, startedInstead);
    QFETCH(bool, blocked);

    Wizard w;
    WizardController& wizard = w.controller;
    wizard.setState([](WizardState& s) {
      s = busyState(3);
      // From an earlier write.
      s.uploaderBlocked = true;
    });
    wizard.onNextPressed();
    // Removed when the write starts, so a true value at the end comes from this write.
    QVERIFY(!wizard.state().uploaderBlocked);
    QVERIFY(w.work->job);
    // Starts empty because the press removed "old log".
    QString expectedLog;
    for (int i = 0; i < failures.size(); ++i) {
      // The number in the path and in the reason makes each line different, so the comparison also
      // checks their order.
      const QString program = QStringLiteral("C:\\copy%1\\avrdude.exe").arg(i);
      const QString reason = QStringLiteral("reason %1").arg(i);
      emit w.work->job->startFailed({program, failures.at(i), reason});
      expectedLog +=
          QStringLiteral("書き込みツール（%1）を起動できませんでした: %2\n").arg(program, reason);
    }
    if (startedInstead) {
      const QString program = QStringLiteral("D:\\Nemora01\\data\\avrdude.exe");
      emit w.work->job->startedInstead(program);
      expectedLog += QStringLiteral("書き込みツール（%1）で書き込みます。\n").arg(program);
      // Checked before the write ends, as the end adds the return code to the log.
      QCOMPARE(wizard.state().uploadLog, expectedLog);
      emit w.work->job->finished({nemora::UploadOutcome::Succeeded, 0, std::nullopt,
                                  nemora::Verification::Passed, failures});
      // The end adds a line break and the code after the lines about the starts, which stay.
      QCOMPARE(wizard.state().uploadLog, expectedLog + QStringLiteral("\nReturn Code:0"));
      QVERIFY(wizard.state().nextEnabled);
      // The result still carries the failures, but a write that ran is not reported as blocked.
      QVERIFY(!wizard.state().uploaderBlocked);
      return;
    }
    // No program ran, so there is no exit code and no verification.
    emit w.work->job->finished({nemora::UploadOutcome::NotStarted, std::nullopt, std::nullopt,
                                nemora::Verification::NotRun, failures});
    const WizardState& state = wizard.state();
    // Without an exit code no return code line is added, so the log is exactly the lines about the
    // failed starts.
    QCOMPARE(state.uploadLog, expectedLog);
    QCOMPARE(state.writeHeaderText, QStringLiteral("エラーが発生しました"));
    QCOMPARE(state.writeMessage,
             QStringLiteral("戻るボタンを押下しはじめからやり直してください。"));
    QVERIFY(state.backEnabled);
    QCOMPARE(state.uploaderBlocked, blocked);
  }

  // The waiting line's count follows the job's reports of silence, and goes
  // with the next output and with the end of the write.
  void silenceOfTheUploader_data() {
    // The reports are short words that the test turns into signals: "silent" with a number of
    // seconds, "log", "finished" and "failed".
    QTest::addColumn<QStringList>("reports");
    QTest::addColumn<std::optional<int>>("silentSeconds");
    QTest::addColumn<bool>("writing");

    const std::optional<int> none;
    QTest::newRow("the threshold is reached")
        << QStringList{"silent 5"} << std::optional(5) << true;
    // The latest number replaces the one before: 5, 6, 7 leaves 7, not a sum.
    QTest::newRow("each second counts")
        << QStringList{"silent 5", "silent 6", "silent 7"} << std::optional(7) << true;
    QTest::newRow("output ends the wait")
        << QStringList{"silent 5", "silent 6", "log"} << none << true;
    QTest::newRow("a new silence counts again")
        << QStringList{"silent 5", "silent 6", "log", "silent 5"} << std::optional(5) << true;
    // The count is removed although no output came after it, so no waiting line is left on a
    // finished write.
    QTest::newRow("the end of the write ends the wait")
        << QStringList{"silent 5", "finished"} << none << false;
    QTest::newRow("a job that failed ends the wait")
        << QStringList{"silent 5", "failed"} << none << false;
  }

  // Plays the row's reports in order and compares the count and whether the write still runs.
  void silenceOfTheUploader() {
    QFETCH(QStringList, reports);

    Wizard w;
    WizardController& wizard = w.controller;
    wizard.setState([](WizardState& s) { s = busyState(3); });
    StdoutCapture out;
    wizard.onNextPressed();
    QVERIFY(w.work->job);
    // Valid while the write runs. The ending reports stand last in their rows, since the job may
    // be gone after them.
    FakeUploadJob& job = *w.work->job;
    // No count is shown until the job first reports silence.
    QCOMPARE(wizard.state().silentSeconds, std::nullopt);
    for (const QString& report : reports) {
      if (report.startsWith(QLatin1String("silent "))) {
        // Takes what follows the first space: "silent 5" gives "5", then 5.
        emit job.silentFor(report.section(u' ', 1).toInt());
      } else if (report == QLatin1String("log")) {
        emit job.logAppended(QStringLiteral("avrdude: Version 7.1\n"));
      } else if (report == QLatin1String("finished")) {
        emit job.finished({nemora::UploadOutcome::Succeeded, 0, std::nullopt});
      } else {
        // Any word that is not handled above ends the job as failed, so a mistyped report in a row
        // would end the write.
        emit job.failed(std::make_exception_ptr(std::runtime_error("read error")));
      }
    }
    QTEST(wizard.state().silentSeconds, "silentSeconds");
    QTEST(wizard.isWriting(), "writing");
  }

  // While the write runs, the ports are listed again and again; once two
  // listings in a row miss the device's port, the job is told, and the write
  // ends as a lost connection. One listing that misses it (taken while the
  // system changed its list) tells nothing, and neither does one that fails,
  // which is only logged. Each listing is "present", "missing" or "fails";
  // the last one repeats.
  void portWatchDuringTheWrite_data() {
    // The listings taken after the write has started, not those of the steps before it.
    QTest::addColumn<QStringList>("listings");
    // The listing after which the job is told; 0: never.
    QTest::addColumn<int>("goneAfter");
    // The single entry repeats, so the first and second listings both miss the port, and the job
    // is told after 2.
    QTest::newRow("the port goes") << QStringList{"missing"} << 2;
    // The two failures count for nothing. Listings 3 and 4 miss the port, so the job is told after
    // 4.
    QTest::newRow("listings fail, then the port goes")
        << QStringList{"fails", "fails", "missing"} << 4;
    QTest::newRow("missed once, then listed again") << QStringList{"missing", "present"} << 0;
    QTest::newRow("missed, listed, missed: never twice in a row")
        << QStringList{"missing", "present", "missing", "present"} << 0;
    // The failure neither counts as a miss nor starts the count again: listings 1 and 3 are the
    // two misses.
    QTest::newRow("a failed listing between two misses")
        << QStringList{"missing", "fails", "missing"} << 3;
    QTest::newRow("the port stays") << QStringList{"present"} << 0;
    QTest::newRow("listings fail, the port stays")
        << QStringList{"fails", "fails", "fails", "present"} << 0;
  }

  // Reaches the write by real presses, queues the row's listings and lets the watch run until it
  // ends the write or has clearly left it alone.
  void portWatchDuringTheWrite() {
    QFETCH(QStringList, listings);
    QFETCH(int, goneAfter);
    const bool portGoes = goneAfter > 0;

    Wizard w;
    FakeWork& fake = *w.work;
    WizardController& wizard = w.controller;
    // A short interval, set before the write starts, keeps the waits below brief.
    wizard.setPortPollInterval(std::chrono::milliseconds(10));
    const QString other = QStringLiteral("/dev/ttyS0");
    const QString device = QStringLiteral("/dev/ttyUSB0");
    StdoutCapture out;
    // One port for the first list and two for the second, so detection finds ttyUSB0 and the watch
    // has a port to look for.
    fake.portsNow = {other};
    for (int step = 0; step < 2; ++step) wizard.onNextPressed();
    fake.portsNow = {other, device};
    for (int step = 2; step < 4; ++step) wizard.onNextPressed();
    QCOMPARE(wizard.state().currentStep, Step::Writing);
    QCOMPARE(wizard.state().devicePort, std::optional<QString>(device));
    QVERIFY(fake.job);
    // The steps took listings of their own; subtracting them leaves those of the watch.
    const qsizetype listedBefore = fake.calls.count(QStringLiteral("listPortNames"));

    // Queued before the event loop runs again, so the first listing of the watch already takes the
    // row's first entry.
    for (const QString& listing : listings) {
      if (listing == "fails") {
        fake.listingsToCome.append(std::nullopt);
      } else {
        fake.listingsToCome.append(listing == "present" ? QStringList{other, device}
                                                        : QStringList{other});
      }
    }
    const auto listed = [&] {
      return fake.calls.count(QStringLiteral("listPortNames")) - listedBefore;
    };
    if (portGoes) {
      QTRY_VERIFY(!wizard.isWriting());
      // The number at the moment the write ended: one listing fewer would have been too early, one
      // more too late.
      QCOMPARE(listed(), goneAfter);
    } else {
      // Goes five listings beyond the row's entries, so the repeated last one is tried as well.
      // With "missing" and "present" that is at least 7.
      QTRY_VERIFY(listed() >= listings.size() + 5);
      QVERIFY(wizard.isWriting());
    }
    // The lines to expect: one for each "fails" in the row, plus one for each repeat if the last
    // entry is "fails". For "fails", "fails", "missing" that is 2 + 0.
    const qsizetype failures = listings.count(QStringLiteral("fails")) +
                               (listings.last() == "fails" ? listed() - listings.size() : 0);
    QCOMPARE(out.text().count(QStringLiteral(
                 "DEBUG: The serial ports could not be listed while watching /dev/ttyUSB0: "
                 "libserialport could not be loaded\n")),
             failures);

    const WizardState& state = wizard.state();
    // Told once, even though the port stays away from the listings.
    QCOMPARE(fake.calls.count(QStringLiteral("deviceGone")), portGoes ? 1 : 0);
    if (!portGoes) {
      QCOMPARE(state.writeHeaderText, QStringLiteral("書き込み中"));
      // The write goes on as before, with Back still off.
      QVERIFY(!state.backEnabled);
      // The watch ends with the write, however that ends.
      emit fake.job->finished({nemora::UploadOutcome::Succeeded, 0, std::nullopt});
      QVERIFY(!wizard.isWriting());
      const qsizetype listedAtTheEnd = listed();
      // Five times the interval, long enough for further listings to show if the watch were still
      // running.
      QTest::qWait(50);
      QCOMPARE(listed(), listedAtTheEnd);
      return;
    }
    // From here on the port has gone: the fake job answered deviceGone with ConnectionLost, and
    // the screen must say so.
    QCOMPARE(state.writeHeaderText, QStringLiteral("ファームウェアの書き込みに失敗しました"));
    QCOMPARE(state.writeMessage,
             QStringLiteral("デバイスとのUSB接続が失われました。戻るボタンを押下しはじめからやり直"
                            "してください。"));
    QVERIFY(state.backEnabled);
    QVERIFY(!state.nextEnabled);
    // The uploader was stopped, so there is no code, and the message above is shown instead of the
    // fixed failure view.
    QVERIFY(!state.uploadReturnCode);
    QVERIFY(!wizard.writeShowsFailureView());
    // The job sent no output, so the log is this line alone, with the line break that sets it
    // apart from output before it.
    QCOMPARE(state.uploadLog,
             QStringLiteral("\nNemora01のポート（/dev/ttyUSB0）が見つからなくなったため書き込みツ"
                            "ールを停止しました。"));
    // The watch ends with the write.
    const qsizetype listedAtTheEnd = listed();
    QTest::qWait(50);
    QCOMPARE(listed(), listedAtTheEnd);
  }

  // The lines before the copied or saved log say what the screen said, for
  // each way a write ends and while it runs.
  void supportLogSaysWhatTheScreenSaid_data() {
    // Each row gives what the job reports and the four parts of the text that depend on it: the
    // port, the outcome, the return code and the log.
    QTest::addColumn<std::optional<QString>>("port");
    QTest::addColumn<QString>("uploaderLog");
    QTest::addColumn<int>("marks");
    // The read-back's output after the write's; empty: no read-back began.
    QTest::addColumn<QString>("readBackLog");
    // None: the write still runs.
    QTest::addColumn<std::optional<nemora::UploadResult>>("result");
    QTest::addColumn<QString>("portLine");
    QTest::addColumn<QString>("outcomeLine");
    QTest::addColumn<QString>("returnCodeLine");
    QTest::addColumn<QString>("log");

    using nemora::UploadOutcome;
    using nemora::Verification;
    const std::optional<QString> port = QStringLiteral("/dev/ttyUSB0");
    // The uploader's normal ending. The row of a partial write has it too, so these words do not
    // prove a success.
    const QString done = QStringLiteral(
        "avrdude: 384 bytes of flash written\n\n"
        "avrdude done.  Thank you.\n\n");
    const QString verified = QStringLiteral(
        "avrdude: 384 bytes of flash verified\n\n"
        "avrdude done.  Thank you.\n\n");
    const QString mismatch = QStringLiteral(
        "avrdude avr_verify() warning: verification mismatch\n"
        "        device 0x6e != input 0x6a at addr 0x0380 (error)\n"
        "avrdude do_op() error: verification mismatch\n\n"
        "avrdude done.  Thank you.\n\n");
    // From a recorded log of a write that failed part-way (--fail-after 2):
    // avrdude thanks the user and exits with 0.
    const QString partial =
        QStringLiteral(
            "avrdude stk500_paged_write() error: protocol expects OK byte 0x10 but got 0x11\n"
            " ***failed;\n ***failed;\n") +
        done;
    const QString fixedFailure =
        QStringLiteral("書き込み失敗 / ファームウェアの書き込みに失敗しました。");
    // Added to the outcome when the write itself failed, as no read-back follows then.
    const QString notVerified = QStringLiteral(" / not verified: the write did not succeed");
    // What the log holds once the write is over and the read-back begins: the write's output and
    // its own return code line.
    const QString written = done + QStringLiteral("\nReturn Code:0");

    // Two runs of the uploader, so the log has two return code lines, one after each output.
    QTest::newRow("success, verified")
        << port << done << 0 << verified
        << std::optional(nemora::UploadResult{UploadOutcome::Succeeded, 0, std::nullopt,
                                              Verification::Passed})
        << "Port: /dev/ttyUSB0"
        << "Outcome: 書き込み完了 / ファームウェアの書き込みが正しく終了しました。 / verified: the "
           "flash matches the firmware"
        << "Return code: 0" << written + verified + "\nReturn Code:0";
    // The read-back ends with 1, and the screen says why in the words of
    // its own failure, not in those of the fixed view.
    QTest::newRow("the read-back found other bytes")
        << port << done << 0 << mismatch
        << std::optional(nemora::UploadResult{UploadOutcome::VerifyMismatch, 1, std::nullopt,
                                              Verification::Mismatch})
        << "Port: /dev/ttyUSB0"
        << "Outcome: ファームウェアの書き込みに失敗しました / "
           "書き込んだ内容が一致しませんでした。戻るボタンを押下しはじめからやり直してください。 / "
           "verification failed: the flash differs from the firmware"
        << "Return code: 1" << written + mismatch + "\nReturn Code:1";
    // The write's output looks complete, but the read-back failed, so the outcome is a failure in
    // spite of code 0.
    QTest::newRow("the read-back's device did not respond")
        << port << done << 0 << QStringLiteral("avrdude: programmer is not responding\n")
        << std::optional(nemora::UploadResult{UploadOutcome::NotResponding, 0, std::nullopt,
                                              Verification::Failed})
        << "Port: /dev/ttyUSB0"
        << "Outcome: ファームウェアの書き込みに失敗しました / "
           "デバイスが応答しません。戻るボタンを押下しはじめからやり直してください。 / "
           "verification failed: the flash could not be read back"
        << "Return code: 0" << written + "avrdude: programmer is not responding\n\nReturn Code:0";
    // The header has no return code yet although the log already shows the write's 0: that line
    // belongs to the first of the two runs.
    QTest::newRow("during the read-back")
        << port << done << 0 << QStringLiteral("Reading | ")
        << std::optional<nemora::UploadResult>() << "Port: /dev/ttyUSB0"
        << "Outcome: 書き込み中 / 書き込んだ内容を確認しています."
        << "Return code: (none)" << written + "Reading | ";
    // Code 0 together with errors in the log: the outcome decides what is said, and the return
    // code line still gives the 0.
    QTest::newRow("a write that failed part-way, exit code 0")
        << port << partial << 0 << QString()
        << std::optional(nemora::UploadResult{UploadOutcome::ErrorInLog, 0}) << "Port: /dev/ttyUSB0"
        << "Outcome: ファームウェアの書き込みに失敗しました / "
           "書き込み中にエラーが発生しました。戻るボタンを押下しはじめからやり直してください。" +
               notVerified
        << "Return code: 0" << partial + "\nReturn Code:0";
    QTest::newRow("a device that does not respond, exit code 0")
        << port << QStringLiteral("avrdude: programmer is not responding\n") << 0 << QString()
        << std::optional(nemora::UploadResult{UploadOutcome::NotResponding, 0})
        << "Port: /dev/ttyUSB0"
        << "Outcome: ファームウェアの書き込みに失敗しました / "
           "デバイスが応答しません。戻るボタンを押下しはじめからやり直してください。" +
               notVerified
        << "Return code: 0"
        << "avrdude: programmer is not responding\n\nReturn Code:0";
    // Code 1 brings the fixed text, and the uploader's own words appear in the log alone.
    QTest::newRow("the fixed failure view, exit code 1")
        << port << QStringLiteral("avrdude: stk500_getsync() not in sync\n") << 0 << QString()
        << std::optional(nemora::UploadResult{UploadOutcome::ExitedWithError, 1})
        << "Port: /dev/ttyUSB0"
        << "Outcome: " + fixedFailure + notVerified << "Return code: 1"
        << "avrdude: stk500_getsync() not in sync\n\nReturn Code:1";
    // Two marks after the start of the write give three dots, while the read-back row above, with
    // no marks, has one.
    QTest::newRow("during the write")
        << port << QStringLiteral("Writing | ") << 2 << QString()
        << std::optional<nemora::UploadResult>() << "Port: /dev/ttyUSB0"
        << "Outcome: 書き込み中 / ファームウェアを書き込んでいます..."
        << "Return code: (none)"
        << "Writing | ";
    // The uploader never ran: there is no output to copy, and the log is a fixed text saying so.
    QTest::newRow("no port") << std::optional<QString>() << QString() << 0 << QString()
                             << std::optional(
                                    nemora::UploadResult{UploadOutcome::NoPort, std::nullopt})
                             << "Port: (none found)"
                             << "Outcome: " + fixedFailure + notVerified << "Return code: (none)"
                             << "未実行: ポート指定がNullのため";
  }

  // Plays one write from its start to the row's end and then compares the support text part by
  // part.
  void supportLogSaysWhatTheScreenSaid() {
    QFETCH(std::optional<QString>, port);
    QFETCH(QString, uploaderLog);
    QFETCH(int, marks);
    QFETCH(QString, readBackLog);
    QFETCH(std::optional<nemora::UploadResult>, result);
    QFETCH(QString, portLine);
    QFETCH(QString, outcomeLine);
    QFETCH(QString, returnCodeLine);
    QFETCH(QString, log);

    Wizard w;
    WizardController& wizard = w.controller;
    wizard.setState([&port](WizardState& s) {
      s = busyState(3);
      s.devicePort = port;
    });
    StdoutCapture out;
    wizard.onNextPressed();
    QVERIFY(w.work->job);
    if (!uploaderLog.isEmpty()) emit w.work->job->logAppended(uploaderLog);
    // The phase comes before its marks, as the marks count for the phase that is running.
    if (marks > 0) emit w.work->job->progressed(nemora::UploadProgress::Writing);
    for (int mark = 0; mark < marks; ++mark)
      emit w.work->job->progressed(nemora::UploadProgress::Mark);
    if (!readBackLog.isEmpty()) {
      // This report comes before the read-back's output because it closes the write's part of the
      // log: the return code line that the rows expect between the two outputs is added here.
      emit w.work->job->progressed(nemora::UploadProgress::Verifying);
      emit w.work->job->logAppended(readBackLog);
    }
    // Rows without a result stop here, so the text is taken while the write still runs.
    if (result) emit w.work->job->finished(*result);
    // What the screen shows of a mismatch is its own message, not the fixed
    // failure view that an exit code of 1 otherwise brings.
    if (result && result->outcome == nemora::UploadOutcome::VerifyMismatch) {
      QVERIFY(!wizard.writeShowsFailureView());
      QVERIFY(wizard.state().backEnabled);
      QVERIFY(!wizard.state().nextEnabled);
    }

    // A fixed time with a fixed offset of 9 * 3600 seconds, so the line does not depend on the
    // machine's clock or time zone.
    const QDateTime now(QDate(2026, 12, 17), QTime(9, 14, 3), Qt::OffsetFromUTC, 9 * 3600);
    const QString copied = nemora::supportLog(wizard.state(), now);
    const QStringList lines = copied.split(u'\n');
    // Built from the same system queries, so the test holds on whatever system runs it.
    const QString os =
        QStringLiteral("OS: %1 (%2 %3)")
            .arg(QSysInfo::prettyProductName(), QSysInfo::kernelType(), QSysInfo::kernelVersion());
    // Seven lines of header and the empty line that parts them from the log.
    QCOMPARE(lines.mid(0, 8), (QStringList{"Product: Nemora01 Update App", "Version: 1.0.0", os,
                                           "Time: 2026-12-17T09:14:03+09:00", portLine, outcomeLine,
                                           returnCodeLine, ""}));
    // Everything after the eighth line break, with the log's own line breaks kept.
    QCOMPARE(copied.section(u'\n', 8), log);
    // The header alone ends with a line break, and the one added here makes the empty line.
    QCOMPARE(nemora::supportLogHeader(wizard.state(), now) + u'\n' + log, copied);
  }

  // The offset must be written out in hours and minutes, whatever it is.
  void supportLogTimeHasItsOffset_data() {
    QTest::addColumn<QDateTime>("now");
    QTest::addColumn<QString>("time");
    const QDate date(2026, 12, 17);
    const QTime time(9, 14, 3);
    QTest::newRow("east of UTC") << QDateTime(date, time, Qt::OffsetFromUTC, 9 * 3600)
                                 << "2026-12-17T09:14:03+09:00";
    // 3 * 3600 + 1800 is 12600 seconds, negated: the sign must cover the minutes too, giving
    // -03:30.
    QTest::newRow("west of UTC, half an hour")
        << QDateTime(date, time, Qt::OffsetFromUTC, -(3 * 3600 + 1800))
        << "2026-12-17T09:14:03-03:30";
    // Zero is written as +00:00 and not as the letter Z, which the pattern in the test does not
    // accept either.
    QTest::newRow("UTC") << QDateTime(date, time, Qt::UTC) << "2026-12-17T09:14:03+00:00";
    // The clock of the machine, as the menu takes it.
    QTest::newRow("local time") << QDateTime() << QString();
  }

  // Compares fixed times exactly. For an invalid time it calls without one and checks that the
  // result is close to the present.
  void supportLogTimeHasItsOffset() {
    QFETCH(QDateTime, now);
    QFETCH(QString, time);
    // One second earlier, because the line has whole seconds: at 09:14:03.900 it says 09:14:03,
    // which lies before the real moment.
    const QDateTime before = QDateTime::currentDateTime().addSecs(-1);
    const QString header = now.isValid() ? nemora::supportLogHeader(WizardState(), now)
                                         : nemora::supportLogHeader(WizardState());
    // The fourth line, counted from 0, after the product, the version and the system.
    const QString line = header.section(u'\n', 3, 3);
    QVERIFY2(line.startsWith(QStringLiteral("Time: ")), qPrintable(header));
    // Drops the six characters of "Time: ".
    const QString value = line.mid(6);
    if (!time.isEmpty()) QCOMPARE(value, time);
    QVERIFY2(QRegularExpression(
                 QStringLiteral("^\\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\d[+-]\\d\\d:\\d\\d$"))
                 .match(value)
                 .hasMatch(),
             qPrintable(value));
    const QDateTime parsed = QDateTime::fromString(value, Qt::ISODate);
    QVERIFY(parsed.isValid());
    if (now.isValid()) {
      // Two QDateTime values are equal when they mean the same moment, even with different
      // offsets, so the offset is compared separately.
      QCOMPARE(parsed, now);
      QCOMPARE(parsed.offsetFromUtc(), now.offsetFromUtc());
    } else {
      QVERIFY(parsed >= before && parsed <= QDateTime::currentDateTime().addSecs(1));
      // Without a given time the offset is the machine's own at present.
      QCOMPARE(parsed.offsetFromUtc(), QDateTime::currentDateTime().offsetFromUtc());
    }
  }

  // A saved log has one kind of line end, the system's: avrdude on Windows
  // ends its lines with "\r\n", and some with "\n" alone.
  void savedLogHasOneKindOfLineEnd_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("lineEnding");
    QTest::addColumn<QString>("saved");
    // Mixes both kinds of line end, with a lone "\n" right before a "\r\n", which must stay two
    // breaks.
    const QString windowsLog = QStringLiteral(
        "Product: Nemora01 Update App\n\n"
        "avrdude: Version 7.1\r\n"
        "         Using Port                    : COM5\r\n"
        "Writing | ##\n"
        "\r\n"
        "avrdude done.  Thank you.\r\n"
        "\nReturn Code:0");
    // An existing "\r\n" must come out as it was; replacing each "\n" blindly would turn it into
    // "\r\r\n".
    QTest::newRow("Windows: the header's LF and the uploader's CRLF and LF")
        << windowsLog << "\r\n"
        << QStringLiteral(
               "Product: Nemora01 Update App\r\n\r\n"
               "avrdude: Version 7.1\r\n"
               "         Using Port                    : COM5\r\n"
               "Writing | ##\r\n"
               "\r\n"
               "avrdude done.  Thank you.\r\n"
               "\r\nReturn Code:0");
    QTest::newRow("Linux: the same log") << windowsLog << "\n"
                                         << QStringLiteral(
                                                "Product: Nemora01 Update App\n\n"
                                                "avrdude: Version 7.1\n"
                                                "         Using Port                    : COM5\n"
                                                "Writing | ##\n"
                                                "\n"
                                                "avrdude done.  Thank you.\n"
                                                "\nReturn Code:0");
    // A lone "\r" is a line break too. After b there are two, "\r" and "\r\n", so an empty line
    // follows b; the last one ends the text.
    QTest::newRow("a carriage return alone, and at the end")
        << QStringLiteral("a\rb\r\r\nc\r") << "\r\n"
        << QStringLiteral("a\r\nb\r\n\r\nc\r\n");
    // Text without a break passes through unchanged, and no line end is added.
    QTest::newRow("no line break") << QStringLiteral("書き込み") << "\r\n"
                                   << QStringLiteral("書き込み");
  }

  void savedLogHasOneKindOfLineEnd() {
    QFETCH(QString, text);
    QFETCH(QString, lineEnding);
    QTEST(nemora::withLineEndings(text, lineEnding), "saved");
  }

  // Tries a later step and an earlier one, so neither direction may move the wizard.
  void stepTitlesCannotBeTapped() {
    Wizard w;
    WizardController& wizard = w.controller;
    wizard.setState([](WizardState& s) { s.currentStep = Step::Connection; });
    wizard.onStepTapped(4);
    wizard.onStepTapped(0);
    QCOMPARE(wizard.state().currentStep, Step::Connection);
  }
};

// Runs the tests under a QCoreApplication: the event loop that the waits need is there, without a
// window system.
QTEST_GUILESS_MAIN(WizardControllerTest)
#include "tst_wizard_controller.moc"
