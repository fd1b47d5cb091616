/*
 * Runs nemora::runMain on a set of recording callbacks and checks which services start-up calls,
 * in which order, and where it stops short. Recorder hands out callbacks that log their calls and
 * answer with futures that are already finished, with a value or an error as its flags say. A test
 * sets the flags, starts runMain, waits for the returned future and then compares the log. The
 * callbacks keep a pointer to their Recorder, so it has to outlive the run.
 */
#include <QPromise>
#include <QTemporaryDir>
#include <QTest>

#include "entry.h"
#include "stdout_capture.h"

namespace {

template <typename T>
QFuture<T> ready(T value) {
  QPromise<T> promise;
  promise.start();
  promise.addResult(std::move(value));
  promise.finish();
  return promise.future();
}

// The counterpart of ready(): the future is finished but holds an exception. T can't be deduced
// from the message, so callers name it, as in failed<QString>("...").
template <typename T>
QFuture<T> failed(const char* message) {
  QPromise<T> promise;
  promise.start();
  promise.setException(std::make_exception_ptr(std::runtime_error(message)));
  promise.finish();
  return promise.future();
}

struct Recorder {
  QStringList events;
  QList<QPair<QString, QVariant>> requests;
  // Stays empty until runApp is called, which tells "never started" apart from "started with an
  // empty path".
  std::optional<QString> tempDirAtRunApp;
  bool failWindowRequests = false;
  bool failTemporaryDirectory = false;
  bool anotherCopyRuns = false;

  nemora::EntryServices services() {
    nemora::EntryServices s;
    s.ensureInitialized = [this] { events << QStringLiteral("init"); };
    s.sendWindowRequest = [this](const QString& method, const QVariant& arguments) {
      events << method;
      requests.append({method, arguments});
      // Read at call time, so a test can set the flag before or after services() was called. Both
      // branches yield a QFuture<QVariant>.
      return failWindowRequests ? failed<QVariant>("No implementation found") : ready(QVariant());
    };
    s.temporaryDirectory = [this] {
      events << QStringLiteral("temporaryDirectory");
      return failTemporaryDirectory ? failed<QString>("Unable to get temporary directory")
                                    : ready(QStringLiteral("/tmp/nemora-entry"));
    };
    s.claimSingleRun = [this](const QString& tempDirPath) {
      events << QStringLiteral("claimSingleRun ") + tempDirPath;
      return !anotherCopyRuns;
    };
    s.runApp = [this](const QString& tempDirPath) {
      events << QStringLiteral("runApp");
      tempDirAtRunApp = tempDirPath;
    };
    s.runAlreadyRunning = [this](const QString& tempDirPath) {
      events << QStringLiteral("runAlreadyRunning ") + tempDirPath;
    };
    return s;
  }
};

}  // namespace

class EntryTest : public QObject {
  Q_OBJECT

 private slots:
  void windowRequestsThenTemporaryDirectoryThenRootView() {
    Recorder recorder;
    QFuture<void> done = nemora::runMain(recorder.services());
    QTRY_VERIFY(done.isFinished());
    QCOMPARE(recorder.events,
             (QStringList{"init", "setWindowTitle", "setWindowFrame", "setWindowMinimumSize",
                          "setWindowMaximumSize", "temporaryDirectory",
                          "claimSingleRun /tmp/nemora-entry", "runApp"}));
    const QList<QPair<QString, QVariant>> expected{
        {"setWindowTitle", QStringLiteral("Nemora01 Update App ver.1.0.0")},
        {"setWindowFrame", QVariantList{200.0, 100.0, 900.0, 750.0}},
        {"setWindowMinimumSize", QVariantList{900.0, 750.0}},
        {"setWindowMaximumSize", QVariantList{-1.0, -1.0}},
    };
    QCOMPARE(recorder.requests, expected);
    QCOMPARE(recorder.tempDirAtRunApp, std::optional<QString>(QStringLiteral("/tmp/nemora-entry")));
  }

  void anotherRunningCopyMeansTheNoticeInsteadOfTheWizard() {
    Recorder recorder;
    recorder.anotherCopyRuns = true;
    QFuture<void> done = nemora::runMain(recorder.services());
    QTRY_VERIFY(done.isFinished());
    // Skips the first five events, "init" and the four window requests, which the first test
    // already checks.
    QCOMPARE(recorder.events.mid(5),
             (QStringList{"temporaryDirectory", "claimSingleRun /tmp/nemora-entry",
                          "runAlreadyRunning /tmp/nemora-entry"}));
    QVERIFY(!recorder.tempDirAtRunApp);
  }

  void failedWindowRequestsAreReportedAndStartUpGoesOn() {
    Recorder recorder;
    recorder.failWindowRequests = true;
    test_support::StdoutCapture out;
    QFuture<void> done = nemora::runMain(recorder.services());
    QTRY_VERIFY(done.isFinished());
    QCOMPARE(recorder.events.last(), QStringLiteral("runApp"));
    // One report for each of the four window requests. The retry runs the event loop, in case some
    // reports are printed only after done has finished.
    QTRY_COMPARE(out.text().count(QStringLiteral("No implementation found")), 4);
  }

  void noTemporaryDirectoryMeansNoWizard() {
    Recorder recorder;
    recorder.failTemporaryDirectory = true;
    QFuture<void> done = nemora::runMain(recorder.services());
    // A future that ended with an exception counts as finished too, so this wait also ends on
    // failure.
    QTRY_VERIFY(done.isFinished());
    QVERIFY(!recorder.events.contains(QStringLiteral("runApp")));
    QVERIFY(!recorder.events.join(u' ').contains(QStringLiteral("claimSingleRun")));
    // waitForFinished() rethrows what the future holds, which shows that the error reaches the
    // caller of runMain.
    QVERIFY_THROWS_EXCEPTION(std::runtime_error, done.waitForFinished());
    QVERIFY(!recorder.tempDirAtRunApp);
  }
};

QTEST_GUILESS_MAIN(EntryTest)
#include "tst_entry.moc"
