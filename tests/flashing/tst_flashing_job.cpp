// The flashing job against a scripted stand-in uploader, driven through the
// real step controller from the Next press on step 3.
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <chrono>
#include <cmath>
#include <limits>
#include <memory>
#include <optional>

#include "flashing_job.h"
#include "planted_entry.h"
#include "stand_in_fixture.h"
#include "stdout_capture.h"
#include "wizard_controller.h"

using namespace std::chrono_literals;
using nemora::Step;
using nemora::WizardController;
using nemora::WizardState;
using namespace stand_in;

namespace {

const double kUnchecked = std::numeric_limits<double>::quiet_NaN();

const QString kWriting = QStringLiteral("書き込み中");
const QString kDone = QStringLiteral("書き込み完了");
const QString kDoneMessage = QStringLiteral("ファームウェアの書き込みが正しく終了しました。");
const QString kFailed = QStringLiteral("ファームウェアの書き込みに失敗しました");
const QString kErrorHeader = QStringLiteral("エラーが発生しました");
// The message without its dots. progressRow appends one to five of them, so the text that a test
// compares is, for example, this string followed by ".." after the first mark.
const QString kMarks = QStringLiteral("ファームウェアを書き込んでいます");

// The line break comes first and none follows, so whatever the next run prints joins the digit
// directly. A write and a read-back that both end well and say nothing give "\nReturn
// Code:0\nReturn Code:0"; a read-back that prints "Reading" gives "\nReturn Code:0Reading".
QString returnLine(int code) { return QStringLiteral("\nReturn Code:%1").arg(code); }

// Each mark becomes a script line of its own and so a chunk of its own. That differs from one
// chunk holding several marks, which moves the ring a single step.
QStringList marks(int count) { return QStringList(count, QStringLiteral("chunk #")); }

// These texts are compared as beginnings of the captured lines, in order. The plain "Decrypt file"
// text would also match its own ". Done." line, so it is the position in the list together with
// the compared list length that tells a started decryption from a finished one.
const QString kNextOnStep3 = QStringLiteral("Continue button clicked. State:3");
const QString kDecryptConfig = QStringLiteral("Decrypt file avrdude/avrdude.enc");
const QString kDecryptFirmware = QStringLiteral("Decrypt file avrdude/Nemora01_V1100.enc");
const QString kDecrypted = QStringLiteral(". Done.");

// The lines of a run whose payloads were both decrypted, configuration first.
QStringList debugOf(std::initializer_list<QString> jobLines) {
  // Five lines precede whatever the job itself prints: the Next press, then a start and a done
  // line for each of the two payloads. debugOf({kUploading, kUploadDone}) therefore expects seven
  // lines in all. Rows whose decryption fails can't use this helper and spell out their shorter
  // list.
  QStringList lines{kNextOnStep3, kDecryptConfig, kDecryptConfig + kDecrypted, kDecryptFirmware,
                    kDecryptFirmware + kDecrypted};
  for (const QString& line : jobLines) lines << line;
  return lines;
}

const QString kUploading = QStringLiteral("Uploading firmware.");
const QString kUploadDone = QStringLiteral("Upload firmware. Done.");
// The rest of this line differs with the refusal, so the row fixes its beginning alone; the
// user-visible reason is checked through the log instead.
const QString kNotStarting = QStringLiteral("Not starting ");

// The number has meaning only next to another one taken the same way. Reading the directory needs
// a descriptor itself, and that contribution is equal in both counts, so it cancels out in the
// comparison.
int openDescriptorCount() {
  return static_cast<int>(QDir(QStringLiteral("/proc/self/fd")).entryList(QDir::System).size());
}

// Lets the continuations and redraws that the end of the job queued run.
void settle() {
  // One pass may run a continuation that queues a further event, such as a redraw. The repeated
  // passes give such follow-up work its turn before a test reads the state.
  for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
}

// For tests that stage through startHangingWrite(), which doesn't hand the uploader's directory
// back. The path has to agree with the one that stageWorkingDirectory() fills.
QString uploaderDirIn(const QTemporaryDir& temp) {
  return temp.filePath(QStringLiteral("Nemora01FirmwareUpdater/avrdude"));
}

// A controller over a JobWork that the test can still reach. The controller owns the work through
// the unique_ptr passed to it, and `work` is a plain pointer beside it, so it dangles once
// `controller` is reset. A test that needs something from the work after that has to copy it out
// first, as closingTheWizardStopsTheUploader() does with the job pointer.
struct Wizard {
  Wizard(const QTemporaryDir& temp, bool hasPort, std::chrono::milliseconds watchdog)
      : work(new JobWork(hasPort, watchdog)),
        controller(std::make_unique<WizardController>(
            std::unique_ptr<JobWork>(work),
            nemora::makeUploaderLayout(temp.path(), nemora::kWorkingFolderName))) {}
  // Must stay declared before `controller`: members are initialised in declaration order, and the
  // controller's initialiser wraps this pointer in the unique_ptr. Swapped, it would read an
  // uninitialised pointer.
  JobWork* work;
  std::unique_ptr<WizardController> controller;
};

}  // namespace

// Qt Test stores column values as QVariant, so the enum must be a known metatype before
// addColumn<Staging>() and QFETCH can carry it.
Q_DECLARE_METATYPE(stand_in::Staging)

class FlashingJobTest : public QObject {
  Q_OBJECT

 private slots:
  // Qt Test finds these slots by name: this one runs once before the tests, a slot ending in _data
  // fills the table of its namesake, and cleanup() runs after every test and every row, failed
  // ones included.
  void initTestCase();
  void job_data();
  void job();
  void closingTheWizardStopsTheUploader();
  void readErrorStopsTheUploader();
  void unremovableDecryptedFileIsReported();
  void tenWritesKeepTheDescriptorCountFlat();
  void absentPortLeadsBackToAWrite();
  void waitingLineCountsTheSilence();
  void lentPayloadsServeManyWritesAndStay();
  void stoppedUploader_data();
  void stoppedUploader();
  void cleanup();

 private:
  // Stages the working directory as the row says and puts what staging
  // would have recorded into work; an empty path on a file error.
  QString stageWorkingDirectory(const QTemporaryDir& temp, Staging staging, JobWork& work) {
    // Besides staging the files, this sets work.staged, the record against which the job later
    // judges the uploader. It has to run before the Next presses, and before changeAfterStaging(),
    // so that the record describes what was staged and not what was put in its place.
    return stand_in::stageWorkingDirectory(sealed_.path(), temp.path(), staging, work.staged);
  }
  // Changes the staged working directory as the row says.
  void changeAfterStaging(const QTemporaryDir& temp, Staging staging, const QString& uploaderDir);
  // Starts a write whose uploader prints "Writing | #" and then hangs;
  // returns once that has arrived.
  void startHangingWrite(const QTemporaryDir& temp, Wizard& wizard);

  // Sealed once in initTestCase() and then used as the source for every staging, so the payload
  // tool needn't run for each row. Tests change the copies below their own temporary directory and
  // leave this folder as it is.
  QTemporaryDir sealed_;
  QByteArray originalPath_;
};

void FlashingJobTest::initTestCase() {
  QVERIFY(sealed_.isValid());
  // Sealing depends on this external program, so a missing one is reported here by its path before
  // any payload is attempted. sealPayloads() then returns an error text, where empty means
  // success.
  QVERIFY2(QFileInfo(QStringLiteral(NEMORA_PAYLOAD_TOOL)).isExecutable(), NEMORA_PAYLOAD_TOOL);
  const QString sealError = sealPayloads(sealed_.path());
  QVERIFY2(sealError.isEmpty(), qPrintable(sealError));
  originalPath_ = qgetenv("PATH");
}

// The ForeignOnPath row changes PATH for the whole process. Restoring it here and not at the end
// of job() also covers a row that left early through a failed check, so the next row doesn't
// inherit the planted directory.
void FlashingJobTest::cleanup() { qputenv("PATH", originalPath_); }

// Runs after staging, so the record still describes the genuine uploader while the directory no
// longer matches it. A failed QVERIFY returns from this function alone, and the caller has to look
// at QTest::currentTestFailed() before it goes on.
void FlashingJobTest::changeAfterStaging(const QTemporaryDir& temp, Staging staging,
                                         const QString& uploaderDir) {
  const QString standIn = QStringLiteral(NEMORA_STAND_IN);
  const QString uploader = uploaderDir + QStringLiteral("/avrdude");
  const QString elsewhere = temp.filePath(QStringLiteral("elsewhere"));
  switch (staging) {
    case Staging::PlantedWindowsName:
      QVERIFY(copyExecutable(standIn, uploaderDir + QStringLiteral("/avrdude.exe")));
      break;
    case Staging::ForeignOnPath: {
      const QString binDir = temp.filePath(QStringLiteral("bin"));
      QVERIFY(QDir().mkpath(binDir));
      QVERIFY(copyExecutable(standIn, binDir + QStringLiteral("/avrdude.exe")));
      // The planted directory goes in front of the old PATH, so a search by name would meet it
      // first. originalPath_ is used and not the current value, which keeps the result independent
      // of earlier changes.
      qputenv("PATH", QFile::encodeName(binDir) + QDir::listSeparator().toLatin1() + originalPath_);
      break;
    }
    case Staging::NoUploader:
      // The staging record still lists the uploader; it is the file that is gone. That separates
      // this row from Unrecorded, where the file exists and the record is empty.
      QVERIFY(QFile::remove(uploader));
      break;
    case Staging::PlantedLink:
      // The very bytes that staging wrote, but reached through a link.
      QVERIFY(QDir().mkpath(elsewhere));
      QVERIFY(copyExecutable(standIn, elsewhere + QStringLiteral("/avrdude")));
      QVERIFY(QFile::remove(uploader));
      QVERIFY(QFile::link(elsewhere + QStringLiteral("/avrdude"), uploader));
      break;
    case Staging::PlantedScript:
      QVERIFY(QFile::remove(uploader));
      QVERIFY(writeFile(uploader, "#!/bin/sh\necho planted >\"$NEMORA_STAND_IN_RECORD\"\n"));
      // The execute bit rules out a trivial pass: without it the start would fail for lack of
      // permission, and the row would say nothing about whether the job notices changed contents.
      QVERIFY(
          QFile::setPermissions(uploader, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
      break;
    case Staging::PlantedFifo:
      QVERIFY(QFile::remove(uploader));
      // Opening a FIFO for reading blocks until a writer appears, and none does here. A job that
      // opened the entry in the ordinary way to inspect it would hang, and the row would fail when
      // kPatienceMs runs out.
      QVERIFY(planted::makeFifo(uploader));
      break;
    case Staging::ForeignUploader:
      QVERIFY(planted::handToAnotherUser(uploader));
      break;
    case Staging::OpenWorkingFolder: {
      const QString folder = QFileInfo(uploaderDir).path();
      // Adds one permission bit to the folder above the uploader's directory and keeps the others,
      // so the write access for others is the sole difference from a normal staging.
      QVERIFY(QFile::setPermissions(folder, QFile::permissions(folder) | QFile::WriteOther));
      break;
    }
    // StagedUploader needs no change, and Unrecorded, NoConfigPayload and NoFirmwarePayload have
    // already taken effect inside stageWorkingDirectory(), which gets the same value.
    default:
      break;
  }
}

// Each row must stream its values in the order of these columns and with exactly their types,
// because Qt Test matches them by position. A new column therefore means touching the row helpers
// and every row written out by hand. job() reads all of them.
void FlashingJobTest::job_data() {
  QTest::addColumn<QStringList>("script");
  QTest::addColumn<bool>("hasPort");
  QTest::addColumn<Staging>("staging");
  QTest::addColumn<int>("watchdogMs");  // 0: the product's interval
  // Seen when the script reaches "await": the state at the end of the marks.
  QTest::addColumn<double>("streamEndRatio");
  QTest::addColumn<QString>("streamEndMessage");
  QTest::addColumn<QString>("startedAs");  // empty: no uploader ran
  QTest::addColumn<QString>("log");
  QTest::addColumn<QString>("returnCode");
  QTest::addColumn<QString>("header");
  QTest::addColumn<QString>("message");
  QTest::addColumn<bool>("next");
  QTest::addColumn<bool>("back");
  // The write step shows its fixed failure view in place of header and
  // message.
  QTest::addColumn<bool>("failureView");
  // Each captured DEBUG line must begin with the matching entry: the wording
  // of an error report is the reporter's.
  QTest::addColumn<QStringList>("debug");
  // The uploader ran a second time, to read the flash back.
  QTest::addColumn<bool>("readBack");

  const QString avrdude = QStringLiteral("avrdude");
  const QStringList success = {QStringLiteral("exit 0")};
  // Builds a row that stops at "await" so that ring and message can be read in mid-write. The
  // script gets its chunks, the marks and the await line, and ends cleanly afterwards. With one
  // "Writing | " chunk and 2 marks, the log is "Writing | ## done\n" followed by two return lines,
  // one for the write and one for a read-back that prints nothing.
  const auto progressRow = [&](const char* name, const QStringList& chunks, int markCount,
                               double ratio, int dots) {
    // Turns script lines into the text the uploader prints, by dropping the "chunk " command.
    // These chunks hold no escapes; outcomeRow, whose chunks do, also has to turn the two
    // characters \n into a line break.
    const QString writing = chunks.join(QString()).remove(QStringLiteral("chunk "));
    QTest::newRow(name) << (chunks + marks(markCount) +
                            QStringList{QStringLiteral("await %1"),
                                        QStringLiteral("chunk  done\\n"), QStringLiteral("exit 0")})
                        << true << Staging::StagedUploader << 0 << ratio
                        << kMarks + QString(dots, u'.') << avrdude
                        << writing + QString(markCount, u'#') + QStringLiteral(" done\n") +
                               returnLine(0) + returnLine(0)
                        << QStringLiteral("0") << kDone << kDoneMessage << true << false << false
                        << debugOf({kUploading, kUploadDone}) << true;
  };
  const QStringList writing = {QStringLiteral("chunk Writing | ")};
  // The expected values follow from the number of marks: the ring stands at 0.5 plus 0.01 per
  // mark, and the dots are the marks modulo 5, plus 1. So 50 marks give 1.0 and one dot, 4 marks
  // give 0.54 and five dots, and the fifth mark starts again at one.
  progressRow("Writing and 50 marks end at 1.0 with one dot", writing, 50, 1.0, 1);
  progressRow("first mark shows two dots", writing, 1, 0.51, 2);
  progressRow("second mark shows three dots", writing, 2, 0.52, 3);
  progressRow("third mark shows four dots", writing, 3, 0.53, 4);
  progressRow("fourth mark shows five dots", writing, 4, 0.54, 5);
  progressRow("fifth mark shows one dot", writing, 5, 0.55, 1);
  progressRow("sixth mark shows two dots", writing, 6, 0.56, 2);
  // The word and its first mark arrive together, and the result equals that of the two-chunk row:
  // 0.51 and two dots. A mark must count even when it comes in the very chunk that begins the
  // write.
  progressRow("Writing and a mark in one chunk", {QStringLiteral("chunk Writing | #")}, 0, 0.51, 2);
  // Progress counts chunks that contain a mark, not the marks themselves: three in one chunk still
  // give 0.51 and not 0.53. The log keeps all three characters.
  progressRow("many marks in one chunk count once", {QStringLiteral("chunk Writing | ###")}, 0,
              0.51, 2);

  // Builds a row that is judged by its end. The script is the chunks plus an exit code, and `next`
  // serves three purposes: the expected Next button, the second return line, and whether a
  // read-back ran. A row can thus not claim success without also demanding the read-back.
  const auto outcomeRow = [&](const char* name, const QStringList& chunks, int code,
                              const QString& header, const QString& message, bool next, bool back,
                              bool failureView, const QStringList& debug) {
    const QString log = chunks.join(QString())
                            .remove(QStringLiteral("chunk "))
                            .replace(QStringLiteral("\\n"), QStringLiteral("\n"));
    QTest::newRow(name) << (chunks + QStringList{QStringLiteral("exit %1").arg(code)}) << true
                        << Staging::StagedUploader << 0 << kUnchecked << QString()
                        << avrdude
                        // A write that succeeds is read back; this one's stand-in
                        // says nothing then.
                        << log + returnLine(code) + (next ? returnLine(0) : QString())
                        << QString::number(code) << header << message << next << back << failureView
                        << debug << next;
  };
  const QStringList clean = {QStringLiteral("chunk avrdude: 1024 bytes of flash written\\n")};
  const QString notResponding = QStringLiteral("chunk avrdude: programmer is not responding\\n");
  const QString lost = QStringLiteral("chunk avrdude: ser_recv(): Device not configured\\n");
  const QString sync =
      QStringLiteral("chunk avrdude: protocol expects sync byte 0x14 but got 0x6d\\n");
  const QStringList failedDebug = debugOf({kUploading});
  // With a non-zero exit code the state still carries the "done" header and message, because the
  // fixed failure view is shown in their place. This is why failureView is true next to kDone, and
  // why the header alone doesn't tell success from failure.
  outcomeRow("row 1: exit 1 with a clean log", clean, 1, kDone, kDoneMessage, false, true, true,
             failedDebug);
  // The log holds a phrase that has a message of its own in row 4, yet the exit code is looked at
  // first and the failure view wins.
  outcomeRow("row 1 before the phrases", {notResponding}, 1, kDone, kDoneMessage, false, true, true,
             failedDebug);
  outcomeRow(
      "row 2: connection lost", {lost}, 0, kFailed,
      QStringLiteral(
          "デバイスとのUSB接続が失われました。戻るボタンを押下しはじめからやり直してください。"),
      false, true, false, failedDebug);
  // Both phrases are in the log, with "not responding" printed first. The lost connection still
  // decides the message, so it is the order of the rules that counts and not the order of the
  // output.
  outcomeRow(
      "row 2 before row 4", {notResponding, lost}, 0, kFailed,
      QStringLiteral(
          "デバイスとのUSB接続が失われました。戻るボタンを押下しはじめからやり直してください。"),
      false, true, false, failedDebug);
  outcomeRow("row 3: old uploader", {sync}, 0, kFailed,
             QStringLiteral(
                 "古いavrdudeのバージョンです。戻るボタンを押下しはじめからやり直してください。"),
             false, true, false, failedDebug);
  outcomeRow(
      "row 4: not responding", {notResponding}, 0, kFailed,
      QStringLiteral("デバイスが応答しません。戻るボタンを押下しはじめからやり直してください。"),
      false, true, false, failedDebug);
  outcomeRow("row 5: clean log", clean, 0, kDone, kDoneMessage, true, false, false,
             debugOf({kUploading, kUploadDone}));
  // The search for "error" is case-sensitive: a capital E in a harmless line leaves the write a
  // success, and the read-back follows.
  outcomeRow("row 5: Error with a capital", {QStringLiteral("chunk Error count: 0\\n")}, 0, kDone,
             kDoneMessage, true, false, false, debugOf({kUploading, kUploadDone}));
  const QString writeFailed = QStringLiteral(
      "書き込み中にエラーが発生しました。戻るボタンを押下しはじめからやり直してください。");
  outcomeRow("row 6: error in a log with exit 0",
             {QStringLiteral("chunk ***failed;\\n"), QStringLiteral("chunk stk500 error\\n")}, 0,
             kFailed, writeFailed, false, true, false, failedDebug);
  // Neither chunk contains the word "error"; it appears once "an err" and "or" are joined. The
  // outcome must therefore be judged on the collected log and not chunk by chunk.
  outcomeRow("row 6: error split across chunks",
             {QStringLiteral("chunk an err"), QStringLiteral("chunk or\\n")}, 0, kFailed,
             writeFailed, false, true, false, failedDebug);

  // Nothing was written: the step shows its failure view, and Back leads on.
  QTest::newRow("absent port") << success << false << Staging::StagedUploader << 0 << kUnchecked
                               << QString() << QString()
                               << QStringLiteral("未実行: ポート指定がNullのため") << QString()
                               << kWriting << QString() << false << true << true
                               << debugOf({kUploading}) << false;
  // The reporter's own wording follows this prefix and is left open. Rows that use it end their
  // debug list here, with no "Uploading firmware." line, since the job failed before it came to
  // the upload.
  const QString jobFailed = QStringLiteral("Unhandled error in the flashing job: ");
  const QString jobFailureMessage = QStringLiteral("戻るを押下しはじめからやり直してください。");
  // The third expected line is already the failure: the configuration's decryption was begun, its
  // ". Done." never came, and the firmware wasn't attempted. The log and return code stay empty
  // because no uploader ran.
  QTest::newRow("missing configuration payload")
      << success << true << Staging::NoConfigPayload << 0 << kUnchecked << QString() << QString()
      << QString() << QString() << kErrorHeader << jobFailureMessage << false << true << false
      << QStringList{kNextOnStep3, kDecryptConfig, jobFailed} << false;
  // The user learns which folder stands in the way, and why.
  QTest::newRow("refused working folder is named")
      << success << true << Staging::OpenWorkingFolder << 0 << kUnchecked << QString() << QString()
      << QString() << QString() << kErrorHeader
      << jobFailureMessage +
             QStringLiteral(
                 "\n作業フォルダ「<temp>/Nemora01FirmwareUpdater」を使用できません（"
                 "他のユーザーも書き込めます）。このフォルダを削除してからやり直してく"
                 "ださい。")
      << false << true << false << QStringList{kNextOnStep3, kDecryptConfig, jobFailed} << false;
  // The configuration has been decrypted by the time the firmware turns out to be missing.
  // Together with job()'s check that no decrypted file remains, this row shows that a
  // half-finished decryption is cleaned up as well.
  QTest::newRow("missing firmware payload")
      << success << true << Staging::NoFirmwarePayload << 0 << kUnchecked << QString() << QString()
      << QString() << QString() << kErrorHeader << jobFailureMessage << false << true << false
      << QStringList{kNextOnStep3, kDecryptConfig, kDecryptConfig + kDecrypted, kDecryptFirmware,
                     jobFailed}
      << false;

  // The write succeeds, so success alone proves nothing here. What decides the row is startedAs:
  // the recorded program name must be "avrdude" for the write and for the read-back.
  QTest::newRow("an avrdude.exe that staging never wrote is never started")
      << success << true << Staging::PlantedWindowsName << 0 << kUnchecked << QString() << avrdude
      << returnLine(0) + returnLine(0) << QStringLiteral("0") << kDone << kDoneMessage << true
      << false << false << debugOf({kUploading, kUploadDone}) << true;
  QTest::newRow("an uploader on PATH is never started")
      << success << true << Staging::ForeignOnPath << 0 << kUnchecked << QString() << avrdude
      << returnLine(0) + returnLine(0) << QStringLiteral("0") << kDone << kDoneMessage << true
      << false << false << debugOf({kUploading, kUploadDone}) << true;
  QTest::newRow("fallback start writes without the error header")
      << (writing + marks(3) + success) << true << Staging::StagedUploader << 0 << kUnchecked
      << QString() << avrdude << QStringLiteral("Writing | ###") + returnLine(0) + returnLine(0)
      << QStringLiteral("0") << kDone << kDoneMessage << true << false << false
      << debugOf({kUploading, kUploadDone}) << true;
  // Only what this pass's staging wrote is ever started; nothing else runs,
  // and nothing blocks the job.
  // The log says that the staged uploader was not started, and why.
  const QString notStartedLog = QStringLiteral(
      "書き込みツール（<temp>/Nemora01FirmwareUpdater/avrdude/avrdude）を起動できませんでした: ");
  // Both payloads are decrypted and the upload is announced before the uploader is refused, hence
  // debugOf() with kUploading in front of kNotStarting. There is no return code, as opposed to -1
  // for a process that was started and then stopped. The "<temp>" in the log makes job() compare
  // the beginning of the log and not the whole.
  const auto notStartedRow = [&](const char* name, Staging staging) {
    QTest::newRow(name) << success << true << staging << 0 << kUnchecked << QString() << QString()
                        << notStartedLog << QString() << kErrorHeader
                        << QStringLiteral("戻るボタンを押下しはじめからやり直してください。")
                        << false << true << false << debugOf({kUploading, kNotStarting}) << false;
  };
  notStartedRow("no startable uploader", Staging::NoUploader);
  notStartedRow("an uploader that this pass did not stage", Staging::Unrecorded);
  notStartedRow("a link in the staged uploader's place", Staging::PlantedLink);
  notStartedRow("a script in the staged uploader's place", Staging::PlantedScript);
  notStartedRow("a FIFO in the staged uploader's place", Staging::PlantedFifo);
  // Changing a file's owner needs root, so job() tries it on a probe file first and skips this row
  // where that fails.
  notStartedRow("a staged uploader of another user", Staging::ForeignUploader);

  // The three bytes e3 81 82 form one UTF-8 character, and the chunk border lies between the
  // second and the third. The decoder has to keep its state from one chunk to the next to yield
  // "あ". The lone 80 can't begin a character and becomes U+FFFD, and the text after it still
  // arrives.
  QTest::newRow("bytes above 127 are decoded and the job goes on")
      << QStringList{QStringLiteral("chunk C:\\\\Users\\\\\\xe3\\x81"),
                     QStringLiteral("chunk \\x82\\n"), QStringLiteral("chunk bad \\x80 byte\\n"),
                     QStringLiteral("exit 0")}
      << true << Staging::StagedUploader << 0 << kUnchecked << QString() << avrdude
      << QStringLiteral("C:\\Users\\あ\nbad \uFFFD byte\n") + returnLine(0) + returnLine(0)
      << QStringLiteral("0") << kDone << kDoneMessage << true << false << false
      << debugOf({kUploading, kUploadDone}) << true;
  // The lead byte e3 waits for two more bytes that never come. When the stream ends, the pending
  // byte must still show up as one U+FFFD and not vanish from the log.
  QTest::newRow("unfinished character at the end of the stream")
      << QStringList{QStringLiteral("chunk end \\xe3"), QStringLiteral("exit 0")} << true
      << Staging::StagedUploader << 0 << kUnchecked << QString() << avrdude
      << QStringLiteral("end \uFFFD") + returnLine(0) + returnLine(0) << QStringLiteral("0")
      << kDone << kDoneMessage << true << false << false << debugOf({kUploading, kUploadDone})
      << true;

  // The watchdog is shortened to 500 ms, while the expected sentence keeps its "30秒": the wording
  // is fixed and not computed from the interval. A stopped uploader counts as return code -1,
  // which leads to the failure view and to no read-back.
  QTest::newRow("silent uploader is stopped by the watchdog")
      << (writing + marks(1) + QStringList{QStringLiteral("hang")}) << true
      << Staging::StagedUploader << 500 << kUnchecked << QString() << avrdude
      << QStringLiteral("Writing | #\n書き込みツールが30秒間応答しなかったため停止しました。") +
             returnLine(-1)
      << QStringLiteral("-1") << kDone << kDoneMessage << false << true << true << failedDebug
      << false;
  // All 50 marks have arrived, so the ring is full when the process crashes. The result must come
  // from how the process ended; a crash is logged as -1 whatever the progress was.
  QTest::newRow("crashed uploader is no success")
      << (writing + marks(50) + QStringList{QStringLiteral("crash")}) << true
      << Staging::StagedUploader << 0 << kUnchecked << QString() << avrdude
      << QStringLiteral("Writing | ") + QString(50, u'#') + returnLine(-1) << QStringLiteral("-1")
      << kDone << kDoneMessage << false << true << true << failedDebug << false;

  // A write that succeeds is read back: the read-back's log follows the
  // write's, each closed by its own return code, and only a read-back that
  // matches shows success. One that fails otherwise is judged as a write.
  const QStringList goodWrite = {QStringLiteral("chunk Writing | #"), QStringLiteral("exit 0"),
                                 QStringLiteral("verify")};
  // Builds a row whose write succeeds and whose read-back is the subject. "verify" in goodWrite
  // separates the script's part for the second run from the first. The expected return code is
  // that of the read-back, although the log shows both, and Back is enabled exactly when Next is
  // not.
  const auto readBackRow = [&](const char* name, const QStringList& readBack, int code,
                               const QString& header, const QString& message, bool next,
                               bool failureView, const QStringList& debug) {
    const QString readBackLog = readBack.join(QString())
                                    .remove(QStringLiteral("chunk "))
                                    .replace(QStringLiteral("\\n"), QStringLiteral("\n"));
    QTest::newRow(name) << (goodWrite + readBack + QStringList{QStringLiteral("exit %1").arg(code)})
                        << true << Staging::StagedUploader << 0 << kUnchecked << QString()
                        << avrdude
                        << QStringLiteral("Writing | #") + returnLine(0) + readBackLog +
                               returnLine(code)
                        << QString::number(code) << header << message << next << !next
                        << failureView << debug << true;
  };
  readBackRow("read-back matches",
              {QStringLiteral("chunk Reading | #"),
               QStringLiteral("chunk avrdude: 22 bytes of flash verified\\n")},
              0, kDone, kDoneMessage, true, false, debugOf({kUploading, kUploadDone}));
  // The exit code is 1, which for a write would mean the failure view. The mismatch phrase is
  // recognised before that and gives a header and message of its own, so that the user learns that
  // the flash holds other bytes.
  readBackRow("read-back finds other bytes",
              {QStringLiteral("chunk Reading | #"),
               QStringLiteral("chunk avrdude avr_verify() warning: verification mismatch\\n"),
               QStringLiteral("chunk         device 0x6e != input 0x6a at addr 0x0380 (error)\\n"),
               QStringLiteral("chunk avrdude do_op() error: verification mismatch\\n")},
              1, kFailed,
              QStringLiteral("書き込んだ内容が一致しませんでした。戻るボタンを押下しはじめからや"
                             "り直してください。"),
              false, false, failedDebug);
  // The same exit code without a mismatch in the log falls back to the general rule and shows the
  // failure view. Seen with the row before it, this fixes that the phrase makes the difference,
  // not the code.
  readBackRow("read-back that exits with an error shows the failure view",
              {QStringLiteral("chunk avrdude ser_open() OS error: cannot open port "
                              "/dev/ttyNEMORA0: No such file or directory\\n")},
              1, kDone, kDoneMessage, false, true, failedDebug);
  readBackRow("read-back of a device that does not respond",
              {QStringLiteral("chunk avrdude: programmer is not responding\\n")}, 0, kFailed,
              QStringLiteral("デバイスが応答しません。戻るボタンを押下しはじめからやり直してくださ"
                             "い。"),
              false, false, failedDebug);
  // The watchdog must guard the second process too. The write's 0 stays in the log, but the
  // overall return code becomes -1, so a read-back that was cut off can't pass as a success.
  QTest::newRow("silent read-back is stopped by the watchdog")
      << (goodWrite + QStringList{QStringLiteral("chunk Reading | #"), QStringLiteral("hang")})
      << true << Staging::StagedUploader << 500 << kUnchecked << QString() << avrdude
      << QStringLiteral("Writing | #") + returnLine(0) +
             QStringLiteral("Reading | #\n書き込みツールが30秒間応答しなかったため停止しました。") +
             returnLine(-1)
      << QStringLiteral("-1") << kDone << kDoneMessage << false << true << true << failedDebug
      << true;
  // The ring moves on from where the write left it, and the message says
  // that the flash is being checked, with the dots counting anew.
  QTest::newRow("read-back moves the ring on and says so")
      << (writing + marks(10) +
          QStringList{QStringLiteral("exit 0"), QStringLiteral("verify"),
                      QStringLiteral("chunk Reading | ")} +
          marks(3) +
          QStringList{QStringLiteral("await %1"), QStringLiteral("chunk  done\\n"),
                      QStringLiteral("exit 0")})
      << true << Staging::StagedUploader << 0 << 0.6 + 0.4 * (1 - 0.955 * 0.955 * 0.955)
      << QStringLiteral("書き込んだ内容を確認しています....") << avrdude
      << QStringLiteral("Writing | ") + QString(10, u'#') + returnLine(0) +
             QStringLiteral("Reading | ### done\n") + returnLine(0)
      << QStringLiteral("0") << kDone << kDoneMessage << true << false << false
      << debugOf({kUploading, kUploadDone}) << true;
}

void FlashingJobTest::job() {
  QFETCH(QStringList, script);
  QFETCH(bool, hasPort);
  QFETCH(Staging, staging);
  QFETCH(int, watchdogMs);
  QFETCH(double, streamEndRatio);
  QFETCH(QString, streamEndMessage);
  QFETCH(QString, startedAs);
  QFETCH(QString, log);
  QFETCH(QString, returnCode);
  QFETCH(QString, header);
  QFETCH(QString, message);
  QFETCH(bool, next);
  QFETCH(bool, back);
  QFETCH(bool, failureView);
  QFETCH(QStringList, debug);
  QFETCH(bool, readBack);

  QTemporaryDir temp;
  QVERIFY(temp.isValid());
  const auto watchdog = watchdogMs == 0 ? nemora::FlashingJob::kWatchdogInterval
                                        : std::chrono::milliseconds(watchdogMs);
  Wizard w(temp, hasPort, watchdog);
  // Rows that the system or the test's rights cannot set up.
  const QString probe = temp.filePath(QStringLiteral("probe"));
  // The attempt is made on a probe file before anything is staged, so that a system without this
  // ability skips the row. Inside changeAfterStaging() the same failure would count as a failed
  // test.
  if (staging == Staging::PlantedFifo && !planted::makeFifo(probe)) {
    QSKIP("no FIFO can be made here");
  }
  if (staging == Staging::ForeignUploader &&
      !(writeFile(probe, "probe") && planted::handToAnotherUser(probe))) {
    QSKIP("handing a file to another user needs root");
  }
  const QString uploaderDir = stageWorkingDirectory(temp, staging, *w.work);
  QVERIFY(!uploaderDir.isEmpty());
  changeAfterStaging(temp, staging, uploaderDir);
  // The QVERIFYs in changeAfterStaging() return from that function only. Without this check the
  // row would go on against a directory that was not set up as intended.
  if (QTest::currentTestFailed()) return;
  const QString go = temp.filePath(QStringLiteral("go"));
  const QString record = temp.filePath(QStringLiteral("record"));
  // "%1" is put in by the rows where the path of the go file belongs, since the temporary
  // directory isn't known when the table is built. In rows without it the replacement does
  // nothing.
  QVERIFY(writeFile(temp.filePath(QStringLiteral("script")),
                    script.join(u'\n').replace(QStringLiteral("%1"), go).toUtf8()));
  qputenv("NEMORA_STAND_IN_SCRIPT", QFile::encodeName(temp.filePath(QStringLiteral("script"))));
  qputenv("NEMORA_STAND_IN_RECORD", QFile::encodeName(record));

  WizardController& wizard = *w.controller;
  // Collects the header at each redraw, so that an error header which appears briefly and is then
  // replaced is still noticed at the end, where the final state would no longer show it.
  QStringList headersSeen;
  connect(&wizard, &WizardController::redrawRequested, this,
          [&] { headersSeen << wizard.state().writeHeaderText; });
  {
    // Takes the debug lines of the first three presses away, so that the capture below begins with
    // the press on step 3, which is the first entry of every row's debug list.
    test_support::StdoutCapture steps;
    for (int step = 0; step < 3; ++step) wizard.onNextPressed();
  }
  QCOMPARE(wizard.state().currentStep, Step::Detection);
  QCOMPARE(wizard.state().devicePort.has_value(), hasPort);

  test_support::StdoutCapture capture;
  wizard.onNextPressed();
  QCOMPARE(wizard.state().currentStep, Step::Writing);
  if (!std::isnan(streamEndRatio)) {
    QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(go + QStringLiteral(".waiting")), kPatienceMs);
    // The ratio is a sum of floating-point steps, so a small tolerance replaces equality. In the
    // read-back row the write leaves the ring at 0.6 after 10 marks, and each read-back mark then
    // covers 4.5 % of what remains: after three, 0.6 + 0.4 × (1 − 0.955³) ≈ 0.6516.
    QVERIFY(qAbs(wizard.state().progressRatio - streamEndRatio) < 1e-9);
    QCOMPARE(wizard.state().writeMessage, streamEndMessage);
    QVERIFY(writeFile(go, "go"));
  }
  QTRY_VERIFY_WITH_TIMEOUT(w.work->ended, kPatienceMs);
  settle();
  QTRY_VERIFY(!w.work->job);  // the ended job is let go
  const QStringList debugLines = capture.finish().debugLines();

  const WizardState& state = wizard.state();
  // Only logs with this placeholder are compared by their beginning. The other conditions still
  // bind the rest: one line break, at the very end, and at least one character of explanation
  // between the fixed text and that break.
  if (log.contains(QStringLiteral("<temp>"))) {
    // A start that was refused: one line that names the file, then the
    // refusal's own words, which differ from row to row.
    const QString refused = QString(log).replace(QStringLiteral("<temp>"), temp.path());
    QVERIFY2(state.uploadLog.startsWith(refused) && state.uploadLog.count(u'\n') == 1 &&
                 state.uploadLog.endsWith(u'\n') && state.uploadLog.size() > refused.size() + 1,
             qPrintable(state.uploadLog));
  } else {
    QCOMPARE(state.uploadLog, log);
  }
  // An absent return code is turned into an empty string, which keeps "no code" distinct from both
  // 0 and -1 in the table.
  QCOMPARE(state.uploadReturnCode ? QString::number(*state.uploadReturnCode) : QString(),
           returnCode);
  QCOMPARE(state.writeHeaderText, header);
  QCOMPARE(state.writeMessage, QString(message).replace(QStringLiteral("<temp>"), temp.path()));
  QCOMPARE(state.nextEnabled, next);
  QCOMPARE(state.backEnabled, back);
  QCOMPARE(wizard.writeShowsFailureView(), failureView);
  // The lengths are compared before the loop, which indexes debugLines with the positions of
  // `debug`; a shorter list would otherwise be read past its end. It also catches extra lines that
  // no entry expects.
  QCOMPARE(debugLines.size(), debug.size());
  for (qsizetype i = 0; i < debug.size(); ++i) {
    QVERIFY2(debugLines[i].startsWith(debug[i]), qPrintable(debugLines[i]));
  }
  if (header != kErrorHeader) QVERIFY(!headersSeen.contains(kErrorHeader));

  // However the job ended, the decrypted files are gone by the time it
  // reports; the debug lines above say which of them were written (the
  // configuration before the firmware).
  QCOMPARE(decryptedFilesIn(uploaderDir), QStringList());

  QCOMPARE(QFileInfo::exists(record), !startedAs.isEmpty());
  const QString readBackRecord = record + QStringLiteral(".verify");
  QCOMPARE(QFileInfo::exists(readBackRecord), readBack);
  if (startedAs.isEmpty()) return;
  // The uploader read them, decrypted, while it ran.
  QCOMPARE(readByStandIn(record, QStringLiteral("avrdude.conf")), kPlainConfig);
  QCOMPARE(readByStandIn(record, QStringLiteral("Nemora01_V1100.hex")), kPlainFirmware);
  // The record holds the working directory, then the program, then one argument per line. Its last
  // line ends with a break, so split() yields an empty last element, which is taken off before the
  // arguments are compared.
  QStringList started = QString::fromLocal8Bit(readFile(record)).split(u'\n');
  QCOMPARE(started.takeLast(), QString());
  // Both sides are resolved first, because the temporary directory may itself be reached through a
  // symbolic link and the process then reports the resolved path.
  QCOMPARE(QDir(started.takeFirst()).canonicalPath(), QDir(uploaderDir).canonicalPath());
  QCOMPARE(QFileInfo(started.takeFirst()).fileName(), startedAs);
  // The order of the arguments is part of the comparison. -V switches off avrdude's own
  // verification after writing; the check is made by the second run, whose list below lacks -V and
  // has "flash:v" where this one has "flash:w".
  QCOMPARE(started,
           (QStringList{"-Cavrdude.conf", "-v", "-V", "-patmega3208", "-carduino", "-P" + kPort,
                        "-b115200", "-D", "-Uflash:w:Nemora01_V1100.hex:i"}));
  if (!readBack) return;
  // The read-back ran the same uploader in the same folder, and the plain
  // files were still there for it.
  QCOMPARE(readByStandIn(readBackRecord, QStringLiteral("avrdude.conf")), kPlainConfig);
  QCOMPARE(readByStandIn(readBackRecord, QStringLiteral("Nemora01_V1100.hex")), kPlainFirmware);
  QStringList readBackStarted = QString::fromLocal8Bit(readFile(readBackRecord)).split(u'\n');
  QCOMPARE(readBackStarted.takeLast(), QString());
  QCOMPARE(QDir(readBackStarted.takeFirst()).canonicalPath(), QDir(uploaderDir).canonicalPath());
  QCOMPARE(QFileInfo(readBackStarted.takeFirst()).fileName(), startedAs);
  QCOMPARE(readBackStarted,
           (QStringList{"-Cavrdude.conf", "-v", "-patmega3208", "-carduino", "-P" + kPort,
                        "-b115200", "-D", "-Uflash:v:Nemora01_V1100.hex:i"}));
}

// A run that writes many devices decrypts once and lends the plain files to
// every write: the jobs decrypt nothing, read the lent files, and leave them
// for their owner to remove. A job reads the flash back unless told not to.
void FlashingJobTest::lentPayloadsServeManyWritesAndStay() {
  QTemporaryDir temp;
  QVERIFY(temp.isValid());
  nemora::StagingRecord staged;
  // There is no wizard in this test, so the staging goes through the fixture's function directly
  // and the record is handed to each job's constructor.
  const QString uploaderDir =
      stand_in::stageWorkingDirectory(sealed_.path(), temp.path(), Staging::StagedUploader, staged);
  QVERIFY(!uploaderDir.isEmpty());
  const QString record = temp.filePath(QStringLiteral("record"));
  QVERIFY(useScript(temp.filePath(QStringLiteral("script")),
                    "chunk Writing | #\nchunk avrdude: 22 bytes of flash written\\n\nexit 0\n",
                    record));
  const nemora::UploaderLayout layout =
      nemora::makeUploaderLayout(temp.path(), nemora::kWorkingFolderName);

  test_support::StdoutCapture capture;
  QObject run;
  auto owner = std::make_unique<nemora::PayloadDecryption>(layout);
  QFuture<QString> prepared = owner->prepare(&run);
  QTRY_VERIFY_WITH_TIMEOUT(prepared.isFinished(), kPatienceMs);
  const QString firmware = prepared.result();
  QCOMPARE(firmware, uploaderDir + QStringLiteral("/Nemora01_V1100.hex"));
  // Four lines are two files times a start and a done line. The same filter is applied to each
  // job's own output further down, where it must find nothing.
  const int decryptLines = static_cast<int>(
      capture.finish().debugLines().filter(QStringLiteral("Decrypt file ")).size());
  QCOMPARE(decryptLines, 4);

  for (int write = 0; write < 2; ++write) {
    const bool verifies = write == 0;
    // Both record files are removed before each write. The second pass expects no ".verify" file,
    // and one left over from the first pass would look as if a read-back had run.
    QFile::remove(record);
    QFile::remove(record + QStringLiteral(".verify"));
    test_support::StdoutCapture jobCapture;
    // The job and the LentPayloads it owns are destroyed at the end of each pass. The second write
    // can succeed only if that destruction left the plain files in place, which the listing at the
    // end of a single pass couldn't show.
    nemora::FlashingJob job(layout, kPort, staged,
                            std::make_unique<nemora::LentPayloads>(firmware));
    if (!verifies) job.setVerify(false);
    std::optional<nemora::UploadResult> result;
    connect(&job, &nemora::UploadJob::finished, this,
            [&](const nemora::UploadResult& r) { result = r; });
    job.start();
    QTRY_VERIFY_WITH_TIMEOUT(result.has_value(), kPatienceMs);
    const QStringList lines = jobCapture.finish().debugLines();
    QCOMPARE(result->outcome, nemora::UploadOutcome::Succeeded);
    QCOMPARE(result->verification,
             verifies ? nemora::Verification::Passed : nemora::Verification::NotRun);
    QCOMPARE(QFileInfo::exists(record + QStringLiteral(".verify")), verifies);
    if (verifies) {
      QCOMPARE(
          readByStandIn(record + QStringLiteral(".verify"), QStringLiteral("Nemora01_V1100.hex")),
          kPlainFirmware);
    }
    QCOMPARE(lines.filter(QStringLiteral("Decrypt file ")), QStringList());
    QCOMPARE(readByStandIn(record, QStringLiteral("avrdude.conf")), kPlainConfig);
    QCOMPARE(readByStandIn(record, QStringLiteral("Nemora01_V1100.hex")), kPlainFirmware);
    QCOMPARE(decryptedFilesIn(uploaderDir),
             (QStringList{QStringLiteral("avrdude.conf"), QStringLiteral("Nemora01_V1100.hex")}));
  }

  owner->release();
  QCOMPARE(decryptedFilesIn(uploaderDir), QStringList());
}

// Callers must look at QTest::currentTestFailed() afterwards, because the checks in here return
// from this function alone. On success the uploader is running, its output has been read, and it
// won't end by itself.
void FlashingJobTest::startHangingWrite(const QTemporaryDir& temp, Wizard& wizard) {
  QVERIFY(!stageWorkingDirectory(temp, Staging::StagedUploader, *wizard.work).isEmpty());
  const QString script = temp.filePath(QStringLiteral("script"));
  QVERIFY(writeFile(script, "chunk Writing | \nchunk #\nhang\n"));
  qputenv("NEMORA_STAND_IN_SCRIPT", QFile::encodeName(script));
  qputenv("NEMORA_STAND_IN_RECORD", QFile::encodeName(temp.filePath(QStringLiteral("record"))));
  test_support::StdoutCapture capture;
  // Three presses lead to the detection, and the fourth starts the write.
  for (int step = 0; step < 4; ++step) wizard.controller->onNextPressed();
  QTRY_COMPARE_WITH_TIMEOUT(wizard.controller->state().uploadLog, QStringLiteral("Writing | #"),
                            kPatienceMs);
}

// Two uploaders on one port must never happen: a job that goes away takes
// its uploader with it.
void FlashingJobTest::closingTheWizardStopsTheUploader() {
  if (!QFileInfo::exists(QStringLiteral("/proc/self"))) QSKIP("needs /proc to see the uploader");
  QTemporaryDir temp;
  QVERIFY(temp.isValid());
  Wizard wizard(temp, true, nemora::FlashingJob::kWatchdogInterval);
  startHangingWrite(temp, wizard);
  if (QTest::currentTestFailed()) return;
  const auto uploader = wizard.controller->findChild<QProcess*>();
  QVERIFY(uploader);
  // The path is built while the process runs: QProcess reports 0 as its id once the process has
  // ended, so it couldn't be asked for afterwards.
  const QString proc = QStringLiteral("/proc/%1").arg(uploader->processId());
  QVERIFY(QFileInfo::exists(proc));
  // Copied out before the controller is destroyed, because wizard.work goes with it. The QPointer
  // turns null by itself when the job is deleted.
  const QPointer<nemora::FlashingJob> job = wizard.work->job;
  const QString record = temp.filePath(QStringLiteral("record"));
  QCOMPARE(readByStandIn(record, QStringLiteral("Nemora01_V1100.hex")), kPlainFirmware);
  QCOMPARE(decryptedFilesIn(uploaderDirIn(temp)).size(), 2);

  // The checks that follow don't wait. The uploader must have ended and been reaped, and the files
  // removed, by the time the destructor returns; a process that was killed but not yet waited for
  // would still have its /proc entry.
  wizard.controller.reset();
  QVERIFY(!QFileInfo::exists(proc));
  QVERIFY(!job);
  // The decrypted files went with it.
  QCOMPARE(decryptedFilesIn(uploaderDirIn(temp)), QStringList());
}

// A job that fails while the uploader runs stops the uploader before it
// reports, so a new pass can never meet the old one on the port.
void FlashingJobTest::readErrorStopsTheUploader() {
  if (!QFileInfo::exists(QStringLiteral("/proc/self"))) QSKIP("needs /proc to see the uploader");
  QTemporaryDir temp;
  QVERIFY(temp.isValid());
  Wizard wizard(temp, true, nemora::FlashingJob::kWatchdogInterval);
  startHangingWrite(temp, wizard);
  if (QTest::currentTestFailed()) return;
  const auto uploader = wizard.controller->findChild<QProcess*>();
  QVERIFY(uploader);
  const QString proc = QStringLiteral("/proc/%1").arg(uploader->processId());
  QVERIFY(QFileInfo::exists(proc));

  test_support::StdoutCapture capture;
  // The signal is emitted by hand while the real process keeps running, which stands for a read
  // that fails in mid-write. `ended` is checked without an event loop in between, so the job has
  // to stop the uploader and report within this very call.
  emit uploader->errorOccurred(QProcess::ReadError);
  QVERIFY(wizard.work->ended);
  QVERIFY(!QFileInfo::exists(proc));
  const WizardState& state = wizard.controller->state();
  QCOMPARE(state.writeHeaderText, kErrorHeader);
  QVERIFY(state.backEnabled);
  QVERIFY(!state.nextEnabled);
  QVERIFY(capture.finish().text().contains(QStringLiteral(
      "Unhandled error in the flashing job: The uploader's output could not be read")));
  QCOMPARE(decryptedFilesIn(uploaderDirIn(temp)), QStringList());
}

// A decrypted file that cannot be removed is named in a DEBUG line; the
// outcome shows as ever, and the other file still goes.
void FlashingJobTest::unremovableDecryptedFileIsReported() {
  QTemporaryDir temp;
  QVERIFY(temp.isValid());
  Wizard w(temp, true, nemora::FlashingJob::kWatchdogInterval);
  const QString uploaderDir = stageWorkingDirectory(temp, Staging::StagedUploader, *w.work);
  QVERIFY(!uploaderDir.isEmpty());
  const QString go = temp.filePath(QStringLiteral("go"));
  // The script waits first, which opens a window where both decrypted files exist and the uploader
  // is still running. The configuration is exchanged for a folder in that window, before the job
  // tries to remove it.
  QVERIFY(useScript(temp.filePath(QStringLiteral("script")), "await " + go.toUtf8() + "\nexit 0\n",
                    temp.filePath(QStringLiteral("record"))));
  test_support::StdoutCapture capture;
  for (int step = 0; step < 4; ++step) w.controller->onNextPressed();
  QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(go + QStringLiteral(".waiting")), kPatienceMs);
  // A folder in the configuration's place, which no removal of a file takes.
  const QString config = uploaderDir + QStringLiteral("/avrdude.conf");
  QVERIFY(QFile::remove(config));
  QVERIFY(QDir().mkdir(config));
  QVERIFY(writeFile(go, "go"));
  QTRY_VERIFY_WITH_TIMEOUT(w.work->ended, kPatienceMs);
  settle();
  const QStringList debugLines = capture.finish().debugLines();

  QCOMPARE(w.controller->state().writeHeaderText, kDone);
  QCOMPARE(w.controller->state().writeMessage, kDoneMessage);
  QVERIFY(w.controller->state().nextEnabled);
  QVERIFY(debugLines.contains(kUploadDone));
  const QStringList reported =
      debugLines.filter(QStringLiteral("Decrypted file avrdude/avrdude.conf not removed: "));
  QCOMPARE(reported.size(), 1);
  QVERIFY2(reported.first().contains(QStringLiteral("Cannot remove \"%1\"").arg(config)),
           qPrintable(reported.first()));
  // decryptedFilesIn() lists entries by name whatever their kind, so the folder counts here. The
  // firmware is missing from the list, which shows that the failed removal of one file didn't stop
  // that of the other.
  QCOMPARE(decryptedFilesIn(uploaderDir), QStringList{QStringLiteral("avrdude.conf")});
  QVERIFY(QFileInfo(config).isDir());
}

// A failed start used to leak a descriptor on every write; the updater runs
// many writes in one process.
void FlashingJobTest::tenWritesKeepTheDescriptorCountFlat() {
  if (!QFileInfo::exists(QStringLiteral("/proc/self/fd"))) QSKIP("needs /proc to count");
  QTemporaryDir temp;
  QVERIFY(temp.isValid());
  const QString script = temp.filePath(QStringLiteral("script"));
  QVERIFY(writeFile(script, "chunk Writing | #\nexit 0\n"));
  qputenv("NEMORA_STAND_IN_SCRIPT", QFile::encodeName(script));
  qputenv("NEMORA_STAND_IN_RECORD", QFile::encodeName(temp.filePath(QStringLiteral("record"))));
  Wizard wizard(temp, true, nemora::FlashingJob::kWatchdogInterval);
  QVERIFY(!stageWorkingDirectory(temp, Staging::StagedUploader, *wizard.work).isEmpty());
  WizardController& controller = *wizard.controller;

  // One complete pass, from the first step to a finished write and back again. A failed check
  // leaves the lambda and not the test, so each call is followed by a look at currentTestFailed().
  const auto write = [&] {
    JobWork& work = *wizard.work;
    // The flag still holds true from the pass before, and the wait below would otherwise be over
    // at once.
    work.ended = false;
    {
      test_support::StdoutCapture capture;
      for (int step = 0; step < 4; ++step) controller.onNextPressed();
      QTRY_VERIFY_WITH_TIMEOUT(work.ended, kPatienceMs);
      settle();
      QTRY_VERIFY(!work.job);
    }
    QCOMPARE(controller.state().writeHeaderText, kDone);
    QVERIFY(controller.state().nextEnabled);
    // Brings the wizard back to its first step, so that the four presses of the next call lead to
    // a write again.
    controller.onBackPressed();
  };
  // The first write makes what lasts for the process (the process
  // machinery's own descriptors, for one).
  write();
  if (QTest::currentTestFailed()) return;
  // The baseline is taken after the first write. The count must then be exactly equal after ten
  // more, so a single descriptor lost on any of them fails the test.
  const int before = openDescriptorCount();
  for (int i = 0; i < 10; ++i) {
    write();
    if (QTest::currentTestFailed()) return;
  }
  QCOMPARE(openDescriptorCount(), before);
}

// A listing that grows by one without a new name (the same name twice)
// passes the detection but leaves no port. The write then ends as a failure
// from which Back leads to a pass that can write.
void FlashingJobTest::absentPortLeadsBackToAWrite() {
  QTemporaryDir temp;
  QVERIFY(temp.isValid());
  Wizard w(temp, false, nemora::FlashingJob::kWatchdogInterval);
  QVERIFY(!stageWorkingDirectory(temp, Staging::StagedUploader, *w.work).isEmpty());
  const QString record = temp.filePath(QStringLiteral("record"));
  QVERIFY(useScript(temp.filePath(QStringLiteral("script")),
                    "chunk avrdude: 1024 bytes of flash written\\n\nexit 0\n", record));
  WizardController& wizard = *w.controller;
  const QString other = QStringLiteral("/dev/ttyS0");
  // Two listings per pass. In the first pass the count grows from 1 to 2, which the detection
  // accepts, but both names are the same and no new one can be picked, so devicePort stays empty.
  // In the second pass the difference is kPort, and the write can run.
  w.work->listings = {{other}, {other, other}, {other}, {other, kPort}};
  QStringList logsDrawn;
  connect(&wizard, &WizardController::redrawRequested, this,
          [&] { logsDrawn << wizard.state().uploadLog; });
  test_support::StdoutCapture capture;

  for (int step = 0; step < 3; ++step) wizard.onNextPressed();
  QCOMPARE(wizard.state().currentStep, Step::Detection);
  QVERIFY(wizard.detectionFoundDevice());
  QVERIFY(wizard.state().nextEnabled);
  QVERIFY(!wizard.state().devicePort);
  wizard.onNextPressed();
  QTRY_VERIFY_WITH_TIMEOUT(w.work->ended, kPatienceMs);
  // Looks at what was drawn and not only at the final state: the reason has to be in the log at a
  // moment when the wizard asks for a redraw, or the user would not see it.
  QTRY_VERIFY(logsDrawn.contains(QStringLiteral("未実行: ポート指定がNullのため")));
  QCOMPARE(wizard.state().uploadLog, QStringLiteral("未実行: ポート指定がNullのため"));
  QVERIFY(wizard.writeShowsFailureView());
  QVERIFY(!wizard.state().uploadReturnCode);
  QVERIFY(wizard.state().backEnabled);
  QVERIFY(!wizard.state().nextEnabled);
  QVERIFY(!wizard.isWriting());
  QVERIFY(!QFileInfo::exists(record));

  wizard.onBackPressed();
  QCOMPARE(wizard.state().currentStep, Step::Introduction);
  QVERIFY(wizard.state().nextEnabled);
  for (int step = 0; step < 4; ++step) wizard.onNextPressed();
  QCOMPARE(wizard.state().devicePort, std::optional<QString>(kPort));
  QVERIFY(!wizard.writeShowsFailureView());
  QTRY_VERIFY_WITH_TIMEOUT(w.work->ended, kPatienceMs);
  settle();
  QCOMPARE(wizard.state().writeHeaderText, kDone);
  QCOMPARE(wizard.state().uploadReturnCode, std::optional<int>(0));
  QVERIFY(!wizard.writeShowsFailureView());
  QVERIFY(wizard.state().nextEnabled);
  QVERIFY(QString::fromLocal8Bit(readFile(record)).contains(QStringLiteral("-P") + kPort));
}

// While the uploader prints nothing, the write step counts the seconds it has
// waited, from the threshold on; output ends the count, and so does the end
// of the write.
void FlashingJobTest::waitingLineCountsTheSilence() {
  QTemporaryDir temp;
  QVERIFY(temp.isValid());
  Wizard w(temp, true, nemora::FlashingJob::kWatchdogInterval);
  w.work->silenceThreshold = 1s;
  QVERIFY(!stageWorkingDirectory(temp, Staging::StagedUploader, *w.work).isEmpty());
  const QString go = temp.filePath(QStringLiteral("go"));
  // Two silences are built in: one that lasts until the test writes the go file, and one of 1500
  // ms before the exit. With the threshold at 1 s, the second is long enough to show a count of at
  // least 1.
  QVERIFY(useScript(temp.filePath(QStringLiteral("script")),
                    "chunk avrdude: Version 7.1\\n\nawait " + go.toUtf8() +
                        "\nchunk Writing | #\nsleep 1500\nexit 0\n",
                    temp.filePath(QStringLiteral("record"))));
  WizardController& wizard = *w.controller;
  // The silence as each redraw shows it, when it differs from the last.
  QList<std::optional<int>> shown{std::nullopt};
  // Several redraws can show the same second, so a value is kept only when it differs from the
  // last one. The list starts with an empty entry, which keeps last() valid from the first redraw
  // on.
  connect(&wizard, &WizardController::redrawRequested, this, [&] {
    if (shown.last() != wizard.state().silentSeconds) shown << wizard.state().silentSeconds;
  });
  test_support::StdoutCapture capture;
  for (int step = 0; step < 4; ++step) wizard.onNextPressed();

  // Letting the count reach 3 before the go file is written proves that it goes on counting, and
  // gives the first silence the three entries that are demanded below.
  QTRY_COMPARE_WITH_TIMEOUT(wizard.state().silentSeconds, std::optional<int>(3), kPatienceMs);
  QCOMPARE(wizard.state().writeHeaderText, kWriting);
  QVERIFY(writeFile(go, "go"));
  QTRY_VERIFY_WITH_TIMEOUT(wizard.state().uploadLog.endsWith(QStringLiteral("Writing | #")),
                           kPatienceMs);
  QCOMPARE(wizard.state().silentSeconds, std::nullopt);
  QTRY_VERIFY_WITH_TIMEOUT(w.work->ended, kPatienceMs);
  settle();
  QCOMPARE(wizard.state().writeHeaderText, kDone);
  QCOMPARE(wizard.state().silentSeconds, std::nullopt);

  // Two silences: the awaited one, and the second before the exit. Each
  // counts 1, 2, 3, … (a slow machine may show one more) and ends unshown.
  QList<QList<int>> silences{{}};
  // Splits the recorded values at the empty ones. If {none, 1, 2, 3, none, 1, none} was shown, the
  // result is {1, 2, 3}, {1} and an empty list. That last list is taken off below, and its being
  // empty shows that the second count was cleared too.
  for (const std::optional<int>& seconds : shown.mid(1)) {
    if (seconds) {
      silences.last() << *seconds;
    } else {
      silences << QList<int>();
    }
  }
  QCOMPARE(silences.takeLast(), QList<int>());
  QCOMPARE(silences.size(), 2);
  QVERIFY2(silences[0].size() >= 3, qPrintable(QString::number(silences[0].size())));
  QVERIFY(!silences[1].isEmpty());
  for (const QList<int>& counts : silences) {
    // Entry i must be i + 1, so a count that starts late, skips a second or doesn't begin anew for
    // the second silence fails here.
    for (qsizetype i = 0; i < counts.size(); ++i) QCOMPARE(counts[i], int(i) + 1);
  }
}

void FlashingJobTest::stoppedUploader_data() {
  QTest::addColumn<QByteArray>("script");
  QTest::addColumn<int>("startTimeoutMs");  // 0: the product's timeout
  // The log once the uploader runs; from then on the listings are these,
  // and afterwards the port stays listed.
  QTest::addColumn<QString>("running");
  QTest::addColumn<QList<QStringList>>("listings");
  QTest::addColumn<QString>("log");
  QTest::addColumn<QString>("returnCode");
  QTest::addColumn<QString>("header");
  QTest::addColumn<QString>("message");
  QTest::addColumn<bool>("next");
  QTest::addColumn<int>("failedListings");

  const QByteArray endless = "chunk Writing | \nchunk #\nhang\n";
  const QString lost = QStringLiteral(
      "デバイスとのUSB接続が失われました。戻るボタンを押下しはじめからやり直してください。");
  // Starts with a line break because the uploader's last output has none. The rows that use it
  // expect an empty return code: a write stopped for a lost port reports a reason and no code,
  // unlike the watchdog, which logs -1.
  const QString portGone =
      QStringLiteral("\nNemora01のポート（/dev/ttyNEMORA0）が見つからなくなったため") +
      QStringLiteral("書き込みツールを停止しました。");
  // Gone means missing from two listings in a row.
  QTest::newRow("the port goes during the write")
      << endless << 0 << QStringLiteral("Writing | #") << QList<QStringList>{{}, {}}
      << QStringLiteral("Writing | #") + portGone << QString() << kFailed << lost << false << 0;
  // Traced through the listings: two failures, which are not absences; present; absent once;
  // present again, which clears that absence; then absent twice in a row, which stops the
  // uploader. The two failures account for the two expected debug lines.
  QTest::newRow("listings that fail are no lost port, two in a row without the port are")
      << endless << 0 << QStringLiteral("Writing | #")
      << QList<QStringList>{kFailingListing,
                            kFailingListing,
                            {kPort},
                            {QStringLiteral("/dev/ttyS0")},
                            {kPort},
                            {QStringLiteral("/dev/ttyS0")},
                            {QStringLiteral("/dev/ttyS0")}}
      << QStringLiteral("Writing | #") + portGone << QString() << kFailed << lost << false << 2;
  // The uploader does print something, but a version line is no sign of the device. Until
  // "Writing" arrives the start timeout keeps running, here cut to 2000 ms while the fixed
  // sentence still says 20 seconds.
  QTest::newRow("no Writing within the start timeout")
      << QByteArray("chunk avrdude: Version 7.1\\n\nhang\n") << 2000
      << QStringLiteral("avrdude: Version 7.1\n") << QList<QStringList>()
      << QStringLiteral(
             "avrdude: Version 7.1\n"
             "\nNemora01が20秒以内に応答しなかったため書き込みツールを停止しました。")
      << QString() << kFailed
      << QStringLiteral("デバイスが応答しません。戻るボタンを押下しはじめからやり直してください。")
      << false << 0;
  // The pause of 3000 ms is longer than the start timeout of 2000 ms, and the write still
  // succeeds. The timeout must end for good once "Writing" has been seen, and not merely restart.
  QTest::newRow("Writing within the start timeout, then a slow write")
      << QByteArray("chunk Writing | \nsleep 3000\nchunk #\nexit 0\n") << 2000
      << QStringLiteral("Writing | ") << QList<QStringList>()
      << QStringLiteral("Writing | #") + returnLine(0) + returnLine(0) << QStringLiteral("0")
      << kDone << kDoneMessage << true << 0;

  // The read-back after a write that succeeded, under the same rules.
  const QString written = QStringLiteral("Writing | #") + returnLine(0);
  QTest::newRow("the port goes during the read-back")
      << QByteArray("chunk Writing | #\nexit 0\nverify\nchunk Reading | \nchunk #\nhang\n") << 0
      << written + QStringLiteral("Reading | #") << QList<QStringList>{{}, {}}
      << written + QStringLiteral("Reading | #") + portGone << QString() << kFailed << lost << false
      << 0;
  // The read-back is a new start and must show its own sign, "Reading". The "Writing" of the first
  // run, which is still in the log, must not satisfy it.
  QTest::newRow("no Reading within the start timeout of the read-back")
      << QByteArray("chunk Writing | #\nexit 0\nverify\nchunk avrdude: Version 7.1\\n\nhang\n")
      << 2000 << written + QStringLiteral("avrdude: Version 7.1\n") << QList<QStringList>()
      << written + QStringLiteral(
                       "avrdude: Version 7.1\n"
                       "\nNemora01が20秒以内に応答しなかったため書き込みツールを停止しました。")
      << QString() << kFailed
      << QStringLiteral("デバイスが応答しません。戻るボタンを押下しはじめからやり直してください。")
      << false << 0;
  QTest::newRow("Reading within the start timeout, then a slow read-back")
      << QByteArray(
             "chunk Writing | #\nexit 0\nverify\nchunk Reading | \nsleep 3000\nchunk "
             "#\nexit 0\n")
      << 2000 << written + QStringLiteral("Reading | ") << QList<QStringList>()
      << written + QStringLiteral("Reading | #") + returnLine(0) << QStringLiteral("0") << kDone
      << kDoneMessage << true << 0;
}

// However the job stops an uploader, it is gone before the job reports, and
// the ports are no longer listed once the write has ended.
void FlashingJobTest::stoppedUploader() {
  if (!QFileInfo::exists(QStringLiteral("/proc/self"))) QSKIP("needs /proc to see the uploader");
  QFETCH(QByteArray, script);
  QFETCH(int, startTimeoutMs);
  QFETCH(QString, running);
  QFETCH(QList<QStringList>, listings);
  QFETCH(QString, log);
  QFETCH(QString, returnCode);
  QFETCH(int, failedListings);

  QTemporaryDir temp;
  QVERIFY(temp.isValid());
  Wizard w(temp, true, nemora::FlashingJob::kWatchdogInterval);
  if (startTimeoutMs > 0) w.work->startTimeout = std::chrono::milliseconds(startTimeoutMs);
  // A short interval lets the listings of a row be used up quickly, and makes the later wait of
  // 200 ms worth about four polls.
  w.controller->setPortPollInterval(50ms);
  const QString uploaderDir = stageWorkingDirectory(temp, Staging::StagedUploader, *w.work);
  QVERIFY(!uploaderDir.isEmpty());
  QVERIFY(useScript(temp.filePath(QStringLiteral("script")), script,
                    temp.filePath(QStringLiteral("record"))));
  WizardController& wizard = *w.controller;
  test_support::StdoutCapture capture;
  for (int step = 0; step < 4; ++step) wizard.onNextPressed();
  // A beginning is enough, because a row that goes on by itself may already have printed more. For
  // the read-back rows this text contains the write's log, so the wait ends in the second run.
  QTRY_VERIFY_WITH_TIMEOUT(wizard.state().uploadLog.startsWith(running), kPatienceMs);
  // The write's uploader may not have gone yet while the read-back's runs.
  QProcess* uploader = nullptr;
  for (QProcess* each : wizard.findChildren<QProcess*>()) {
    if (each->state() == QProcess::Running) uploader = each;
  }
  QVERIFY(uploader);
  const QString proc = QStringLiteral("/proc/%1").arg(uploader->processId());
  QVERIFY(QFileInfo::exists(proc));
  // Starts as true and is set by the finished signal itself, so the check fails both when the
  // process outlives the report and when the signal is not seen.
  bool uploaderLeft = true;
  connect(w.work->job, &nemora::UploadJob::finished, this,
          [&] { uploaderLeft = QFileInfo::exists(proc); });
  // Assigned only once the uploader runs. Earlier, the detection would have consumed the first
  // entries as its own two listings.
  w.work->listings = listings;

  QTRY_VERIFY_WITH_TIMEOUT(w.work->ended, kPatienceMs);
  QVERIFY(!uploaderLeft);
  settle();
  QTRY_VERIFY(!w.work->job);
  // After the end of the write the number of listings must stand still. At 50 ms per poll, a watch
  // that kept running would raise it within the 200 ms waited here.
  const int listingCalls = w.work->listingCalls;
  QTest::qWait(200);
  QCOMPARE(w.work->listingCalls, listingCalls);
  const QStringList debugLines = capture.finish().debugLines();

  const WizardState& state = wizard.state();
  QCOMPARE(state.uploadLog, log);
  QCOMPARE(state.uploadReturnCode ? QString::number(*state.uploadReturnCode) : QString(),
           returnCode);
  // QTEST fetches the column by its name, which is why header, message and next have no QFETCH
  // above.
  QTEST(state.writeHeaderText, "header");
  QTEST(state.writeMessage, "message");
  QTEST(state.nextEnabled, "next");
  QVERIFY(state.backEnabled != state.nextEnabled);
  QVERIFY(!wizard.writeShowsFailureView());
  // Counts lines that are equal to this text as a whole, so a failed listing must be reported once
  // each time and in exactly these words.
  QCOMPARE(debugLines.count(QStringLiteral(
               "The serial ports could not be listed while watching /dev/ttyNEMORA0: "
               "the serial library failed")),
           failedListings);
  QCOMPARE(decryptedFilesIn(uploaderDir), QStringList());
}

// Runs the tests under a QCoreApplication, so they need no display; what they drive is the
// controller and not its windows.
QTEST_GUILESS_MAIN(FlashingJobTest)
#include "tst_flashing_job.moc"
