// When the staged uploader cannot be started, the job tries the next program
// of the layout (on Windows the delivered folder's copy, which staging
// copied from), with the same arguments in the same working folder, and
// says why each start failed. A copy that is not what staging wrote is
// never started.
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include "flashing_job.h"
#include "stand_in_fixture.h"
#include "stdout_capture.h"

using nemora::StartFailure;
using stand_in::kPatienceMs;
using stand_in::kPort;

namespace {

// What the staged uploader has become when the write starts.
enum class Staged { Gone, NotExecutable };

}  // namespace

Q_DECLARE_METATYPE(Staged)

class UploaderFallbackTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() {
    QVERIFY(sealed_.isValid());
    const QString sealError = stand_in::sealPayloads(sealed_.path());
    QVERIFY2(sealError.isEmpty(), qPrintable(sealError));
  }

  void nextProgram_data() {
    QTest::addColumn<Staged>("staged");
    QTest::addColumn<bool>("deliveredIntact");
    QTest::addColumn<QList<StartFailure>>("failures");
    QTest::addColumn<nemora::UploadOutcome>("outcome");
    // As antivirus software does to a copy that it distrusts.
    QTest::newRow("the staged copy is gone")
        << Staged::Gone << true << QList<StartFailure>{StartFailure::FileGone}
        << nemora::UploadOutcome::Succeeded;
    // As a folder mounted noexec refuses it.
    QTest::newRow("the system refuses to run the staged copy")
        << Staged::NotExecutable << true << QList<StartFailure>{StartFailure::AccessDenied}
        << nemora::UploadOutcome::Succeeded;
    QTest::newRow("the delivered copy was changed")
        << Staged::Gone << false << QList<StartFailure>{StartFailure::FileGone, StartFailure::Other}
        << nemora::UploadOutcome::NotStarted;
  }

  void nextProgram() {
    QFETCH(Staged, staged);
    QFETCH(bool, deliveredIntact);
    QFETCH(QList<StartFailure>, failures);
    QFETCH(nemora::UploadOutcome, outcome);

    QTemporaryDir temp;
    QVERIFY(temp.isValid());
    nemora::StagingRecord record;
    const QString uploaderDir = stand_in::stageWorkingDirectory(
        sealed_.path(), temp.path(), stand_in::Staging::StagedUploader, record);
    QVERIFY(!uploaderDir.isEmpty());
    const QString stagedFile = uploaderDir + QStringLiteral("/avrdude");
    // The delivered folder keeps the copy that staging copied from.
    const QString delivered = temp.filePath(QStringLiteral("delivered/avrdude"));
    QVERIFY(QDir().mkpath(temp.filePath(QStringLiteral("delivered"))));
    QVERIFY(stand_in::copyExecutable(stagedFile, delivered));
    if (!deliveredIntact) {
      QFile file(delivered);
      QVERIFY(file.open(QIODevice::Append));
      QVERIFY(file.write("planted") > 0);
    }
    if (staged == Staged::Gone) {
      QVERIFY(QFile::remove(stagedFile));
    } else {
      QVERIFY(QFile::setPermissions(stagedFile, QFile::ReadOwner | QFile::WriteOwner));
    }

    nemora::UploaderLayout layout =
        nemora::makeUploaderLayout(temp.path(), nemora::kWorkingFolderName);
    QCOMPARE(layout.programs.size(), 1);
    const nemora::UploaderProgram first = layout.programs.first();
    layout.programs.append({delivered, first.workingDirectory, first.stagedName, delivered});

    const QString startRecord = temp.filePath(QStringLiteral("record"));
    QVERIFY(stand_in::useScript(temp.filePath(QStringLiteral("script")),
                                "chunk Writing | #\nchunk avrdude done.  Thank you.\\n\nexit 0\n",
                                startRecord));
    test_support::StdoutCapture capture;
    nemora::FlashingJob job(layout, kPort, record);
    QList<nemora::UploaderStartFailure> reported;
    QStringList startedInstead;
    std::optional<nemora::UploadResult> result;
    connect(&job, &nemora::UploadJob::startFailed, this,
            [&](const nemora::UploaderStartFailure& failure) { reported << failure; });
    connect(&job, &nemora::UploadJob::startedInstead, this,
            [&](const QString& program) { startedInstead << program; });
    connect(&job, &nemora::UploadJob::finished, this,
            [&](const nemora::UploadResult& r) { result = r; });
    job.start();
    QTRY_VERIFY_WITH_TIMEOUT(result.has_value(), kPatienceMs);

    QCOMPARE(result->outcome, outcome);
    QCOMPARE(result->startFailures, failures);
    QCOMPARE(reported.size(), failures.size());
    QCOMPARE(reported.first().program, first.path);
    QVERIFY(!reported.first().message.isEmpty());
    for (qsizetype i = 0; i < reported.size(); ++i) QCOMPARE(reported.at(i).cause, failures.at(i));
    if (outcome != nemora::UploadOutcome::Succeeded) {
      QCOMPARE(reported.last().program, delivered);
      QVERIFY(startedInstead.isEmpty());
      QVERIFY(!QFileInfo::exists(startRecord));
      return;
    }
    QCOMPARE(startedInstead, QStringList{delivered});
    // The delivered copy ran, in the staged uploader's folder, with the
    // arguments of every write.
    QStringList started = QString::fromLocal8Bit(stand_in::readFile(startRecord)).split(u'\n');
    QCOMPARE(QDir(started.takeFirst()).canonicalPath(), QDir(uploaderDir).canonicalPath());
    QCOMPARE(started.takeFirst(), delivered);
    QCOMPARE(started.first(), QStringLiteral("-Cavrdude.conf"));
    // The read-back runs the copy that wrote, and the staged one is not
    // tried again.
    QStringList readBack =
        QString::fromLocal8Bit(stand_in::readFile(startRecord + QStringLiteral(".verify")))
            .split(u'\n');
    QVERIFY2(readBack.size() > 2, qPrintable(readBack.join(u'|')));
    readBack.takeFirst();
    QCOMPARE(readBack.takeFirst(), delivered);
    QCOMPARE(stand_in::readByStandIn(startRecord, QStringLiteral("Nemora01_V1100.hex")),
             stand_in::kPlainFirmware);
    QCOMPARE(stand_in::decryptedFilesIn(uploaderDir), QStringList());
  }

 private:
  QTemporaryDir sealed_;
};

QTEST_GUILESS_MAIN(UploaderFallbackTest)
#include "tst_uploader_fallback.moc"
