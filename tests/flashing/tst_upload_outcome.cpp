// The outcome of a write, judged from the uploader's exit code and log: the
// lines in which the uploader echoes a file or port name never count as an
// error, while "error" anywhere else withholds success.
#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QTest>
#include <optional>

#include "upload_outcome.h"

using nemora::UploadOutcome;

namespace {

// An unreadable file gives an empty string, which outcome() rejects, so a row that uses a
// recording unchanged fails instead of being judged on no text.
QString recordedLog(const QString& name) {
  QFile log(QDir(QStringLiteral(NEMORA_AVRDUDE_LOGS)).filePath(name));
  return log.open(QIODevice::ReadOnly) ? QString::fromUtf8(log.readAll()) : QString();
}

// The recorded success with one of its lines replaced.
QString successWith(const QString& linePrefix, const QString& line) {
  // Splitting at the line feed alone leaves a carriage return at the end of its line, and joining
  // with the same character gives back the untouched lines exactly.
  QStringList lines = recordedLog(QStringLiteral("success.log")).split(u'\n');
  for (QString& each : lines) {
    // The trimmed copy serves only the comparison, so indentation in the recording does not
    // matter. The replacement goes in as given and must bring its own indentation. Without a
    // matching line the log comes back unchanged.
    if (each.trimmed().startsWith(linePrefix)) each = line;
  }
  return lines.join(u'\n');
}

}  // namespace

Q_DECLARE_METATYPE(UploadOutcome)
Q_DECLARE_METATYPE(std::optional<nemora::UploaderStop>)
Q_DECLARE_METATYPE(nemora::Verification)

class UploadOutcomeTest : public QObject {
  Q_OBJECT

 private slots:
  void outcome_data() {
    QTest::addColumn<QString>("log");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<UploadOutcome>("outcome");

    const QString userFile = QStringLiteral("User configuration file is");
    const QString port = QStringLiteral("Using Port");
    const QString systemFile = QStringLiteral("System wide configuration file is");
    QTest::newRow("recorded success")
        << recordedLog(QStringLiteral("success.log")) << 0 << UploadOutcome::Succeeded;
    QTest::newRow("recorded success of a user whose name is not ASCII")
        << recordedLog(QStringLiteral("success-non-ascii-home.log")) << 0
        << UploadOutcome::Succeeded;
    QTest::newRow("recorded write that failed part-way")
        << recordedLog(QStringLiteral("fail-after-2.log")) << 0 << UploadOutcome::ErrorInLog;
    QTest::newRow("recorded wrong sync on leaving")
        << recordedLog(QStringLiteral("wrong-sync-on-leave.log")) << 0
        << UploadOutcome::OldUploader;
    QTest::newRow("recorded wrong sync")
        << recordedLog(QStringLiteral("wrong-sync.log")) << 1 << UploadOutcome::ExitedWithError;
    // The read-back after a write: avrdude exits with 1 after a mismatch, and
    // only its own line for it tells that failure from any other.
    QTest::newRow("recorded read-back that matched")
        << recordedLog(QStringLiteral("verify-success.log")) << 0 << UploadOutcome::Succeeded;
    QTest::newRow("recorded read-back of a flipped bit")
        << recordedLog(QStringLiteral("verify-flip-bit-3.log")) << 1
        << UploadOutcome::VerifyMismatch;
    QTest::newRow("the mismatch line without its exit code")
        << recordedLog(QStringLiteral("verify-flip-bit-3.log")) << 0
        << UploadOutcome::VerifyMismatch;
    QTest::newRow("a mismatch forgiven in read-only areas is no mismatch")
        << recordedLog(QStringLiteral("verify-success.log"))
               .replace(QStringLiteral("avrdude: 30000 bytes of flash verified"),
                        QStringLiteral("avrdude avr_verify() warning: verification mismatch in "
                                       "r/o areas, expected for vectors and/or bootloader\n"
                                       "avrdude: 30000 bytes of flash verified"))
        << 0 << UploadOutcome::Succeeded;
    QTest::newRow("a read-back that could not read is no mismatch")
        << recordedLog(QStringLiteral("verify-success.log"))
               .replace(QStringLiteral("avrdude: 30000 bytes of flash verified"),
                        QStringLiteral("avrdude do_op() error: unable to read all of flash "
                                       "memory, rc=-2"))
        << 1 << UploadOutcome::ExitedWithError;

    // Echoed names with "error" in them, as avrdude prints them.
    QTest::newRow("home folder called error")
        << successWith(userFile, QStringLiteral("         User configuration file is "
                                                "/home/error/.avrduderc"))
        << 0 << UploadOutcome::Succeeded;
    QTest::newRow("user name holding error, Windows line end")
        << successWith(userFile, QStringLiteral("         User configuration file is "
                                                "C:\\Users\\terrors\\.avrduderc\r"))
        << 0 << UploadOutcome::Succeeded;
    QTest::newRow("configuration folder called error, not indented")
        << successWith(systemFile, QStringLiteral("System wide configuration file is "
                                                  "/opt/error/avrdude.conf"))
        << 0 << UploadOutcome::Succeeded;
    QTest::newRow("port named error")
        << successWith(port, QStringLiteral("         Using Port                    : "
                                            "/dev/serial/by-id/usb-error_0-if00-port0"))
        << 0 << UploadOutcome::Succeeded;

    // "error" anywhere else.
    QTest::newRow("error in another line")
        << successWith(port, QStringLiteral("avrdude: stk500_recv(): error in reply")) << 0
        << UploadOutcome::ErrorInLog;
    QTest::newRow("error before an echo's words")
        << successWith(userFile, QStringLiteral("avrdude error: User configuration file is "
                                                "/root/.avrduderc"))
        << 0 << UploadOutcome::ErrorInLog;
    QTest::newRow("error added after the log's end")
        << recordedLog(QStringLiteral("success.log")) + QStringLiteral("error") << 0
        << UploadOutcome::ErrorInLog;

    // The phrases of the other outcomes count in every line.
    QTest::newRow("not responding in an echoed name")
        << successWith(userFile, QStringLiteral("         User configuration file is "
                                                "/home/programmer is not responding/.avrduderc"))
        << 0 << UploadOutcome::NotResponding;
    QTest::newRow("connection lost in an echoed port")
        << successWith(port, QStringLiteral("         Using Port                    : "
                                            "Device not configured"))
        << 0 << UploadOutcome::ConnectionLost;
    QTest::newRow("an exit code other than 0 comes first")
        << successWith(userFile, QStringLiteral("         User configuration file is "
                                                "/home/error/.avrduderc"))
        << 1 << UploadOutcome::ExitedWithError;
  }

  void outcome() {
    QFETCH(QString, log);
    QFETCH(int, exitCode);
    QFETCH(UploadOutcome, outcome);

    QVERIFY(!log.isEmpty());
    QCOMPARE(nemora::classifyUpload(exitCode, log), outcome);
    // The log arrives in chunks that may end anywhere.
    QRandomGenerator random(qHash(log));
    // The generator is seeded from the log's own text, so a row meets the same 50 splits when it
    // is run again, and a failure can be repeated.
    for (int round = 0; round < 50; ++round) {
      // The scanner gathers state from chunk to chunk, so each round needs a new one.
      nemora::UploadLogScanner scanner;
      for (qsizetype at = 0; at < log.size();) {
        // bounded(n) gives 0 to n - 1, so the length runs from 1 to the smaller of 80 and what is
        // left. With 200 characters left it is 1 to 80, with one left it is 1. The loop thus
        // always advances and sliced() stays within the log.
        const qsizetype length = 1 + random.bounded(qMin<qsizetype>(log.size() - at, 80));
        scanner.feed(QStringView(log).sliced(at, length));
        at += length;
      }
      // The verdict is asked for only after the last chunk and must equal that of classifyUpload
      // on the whole log.
      QCOMPARE(scanner.outcome(exitCode), outcome);
    }
  }

  // What the command-line updater reports of a result, by name and in
  // English; the stop of the uploader is told after the outcome, and a
  // result of the read-back says so where the write's words would mislead.
  void nameAndReason_data() {
    QTest::addColumn<UploadOutcome>("outcome");
    QTest::addColumn<std::optional<nemora::UploaderStop>>("stop");
    QTest::addColumn<nemora::Verification>("verification");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("reason");
    const std::optional<nemora::UploaderStop> none;
    const auto notRun = nemora::Verification::NotRun;
    const auto readBackFailed = nemora::Verification::Failed;
    // A job told not to verify.
    QTest::newRow("success") << UploadOutcome::Succeeded << none << notRun << "succeeded"
                             << "The firmware was written.";
    QTest::newRow("success, verified")
        << UploadOutcome::Succeeded << none << nemora::Verification::Passed << "succeeded"
        << "The firmware was written and verified.";
    QTest::newRow("exit code") << UploadOutcome::ExitedWithError << none << notRun
                               << "exitedWithError"
                               << "The uploader exited with an error.";
    QTest::newRow("silent uploader")
        << UploadOutcome::ExitedWithError << std::optional(nemora::UploaderStop::Silent) << notRun
        << "exitedWithError"
        << "The uploader exited with an error. The uploader said nothing for too long and was "
           "stopped.";
    QTest::newRow("port gone") << UploadOutcome::ConnectionLost
                               << std::optional(nemora::UploaderStop::PortGone) << notRun
                               << "connectionLost"
                               << "The USB connection to the device was lost. The device's port "
                                  "went away, and the uploader was stopped.";
    QTest::newRow("never began writing")
        << UploadOutcome::NotResponding << std::optional(nemora::UploaderStop::NeverBeganWriting)
        << notRun << "notResponding"
        << "The device does not respond. The uploader had not begun writing in time and was "
           "stopped.";
    QTest::newRow("never began reading back")
        << UploadOutcome::NotResponding << std::optional(nemora::UploaderStop::NeverBeganWriting)
        << readBackFailed << "notResponding"
        << "The device does not respond. The uploader had not begun reading back in time and was "
           "stopped.";
    QTest::newRow("old uploader") << UploadOutcome::OldUploader << none << notRun << "oldUploader"
                                  << "The uploader is too old for the device's bootloader.";
    QTest::newRow("error in the log") << UploadOutcome::ErrorInLog << none << notRun << "errorInLog"
                                      << "An error occurred while writing.";
    QTest::newRow("error in the read-back's log")
        << UploadOutcome::ErrorInLog << none << readBackFailed << "errorInLog"
        << "An error occurred while reading back.";
    QTest::newRow("no uploader") << UploadOutcome::NotStarted << none << notRun << "notStarted"
                                 << "No uploader could be started.";
    QTest::newRow("read-back mismatch") << UploadOutcome::VerifyMismatch << none
                                        << nemora::Verification::Mismatch << "verifyMismatch"
                                        << "The flash read back differs from the firmware.";
  }

  void nameAndReason() {
    QFETCH(UploadOutcome, outcome);
    QFETCH(std::optional<nemora::UploaderStop>, stop);
    QFETCH(nemora::Verification, verification);
    QFETCH(QString, name);
    QFETCH(QString, reason);
    QCOMPARE(nemora::outcomeName(outcome), name);
    nemora::UploadResult result;
    result.outcome = outcome;
    result.stoppedBecause = stop;
    result.verification = verification;
    QCOMPARE(nemora::outcomeReason(result), reason);
  }
};

QTEST_GUILESS_MAIN(UploadOutcomeTest)
#include "tst_upload_outcome.moc"
