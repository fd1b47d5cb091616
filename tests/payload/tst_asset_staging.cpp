// Staging: saveFileFromAssets and copyAssetsToWorkingDirectory copy the uploader and the
// payloads from the asset bundle into the working directory.

#ifdef _WIN32
#include <windows.h>
#endif

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>
#include <memory>
#include <string>

#include "asset_staging.h"
#include "file_system_error.h"
#include "staging_record.h"
#include "bundle_fixture.h"
#include "decrypt_file.h"
#include "payload_test_support.h"
#include "stdout_capture.h"

using namespace payload_test;
using test_support::StdoutCapture;

class TestAssetStaging : public QObject {
  Q_OBJECT

 private slots:
  void init();
  void cleanup();

  void freshTemporaryDirectoryGetsExactlyTheStagedFiles();
  void stagingTwiceLeavesExactlyEachAssetsBytes();
  void completesWithTheWrittenFile();
  void debugLineKeepsTheTemporaryDirectoryAsGiven();
  void missingConfigurationAssetStopsAfterRowThree();
  void layoutLiesInItsNamedFolder_data();
  void layoutLiesInItsNamedFolder();
  void uploaderFolderHoldsOnlyOurs_data();
  void uploaderFolderHoldsOnlyOurs();
  void checkedUploaderCannotBeSwapped();

 private:
  // Stages a bundle of small assets into layout_; why it failed, or an
  // empty string with record holding what it wrote.
  QString stageBundle(nemora::StagingRecord& record) {
    if (!bundle_->fill(100)) return QStringLiteral("the bundle could not be written");
    StdoutCapture capture;
    const auto staged = nemora::copyAssetsToWorkingDirectory(bundle_->bundle(), layout_);
    const bool finished = waitFor(staged);
    capture.finish();
    if (!finished) return QStringLiteral("staging did not finish");
    const QString failure = failureOf(staged);
    if (failure.isEmpty()) record = staged.result();
    return failure;
  }

  // Built by hand rather than from layout_, so a wrong folder from makeUploaderLayout shows. An
  // empty name gives the working directory itself, with its final slash.
  QString workingPath(const QString& name) const {
    return temp_->path() + QStringLiteral("/tmp/Nemora01FirmwareUpdater/") + name;
  }

  std::unique_ptr<QTemporaryDir> temp_;
  std::unique_ptr<BundleFixture> bundle_;
  // Set in init; it points into temp_, so it is stale after cleanup.
  nemora::UploaderLayout layout_;
};

void TestAssetStaging::init() {
  temp_ = std::make_unique<QTemporaryDir>();
  bundle_ = std::make_unique<BundleFixture>();
  QVERIFY(temp_->isValid());
  QVERIFY(bundle_->root.isValid());
  // A temporary directory that does not exist yet: staging makes it.
  layout_ = nemora::makeUploaderLayout(temp_->path() + QStringLiteral("/tmp"),
                                       nemora::kWorkingFolderName);
}

void TestAssetStaging::cleanup() {
  bundle_.reset();
  temp_.reset();
}

void TestAssetStaging::freshTemporaryDirectoryGetsExactlyTheStagedFiles() {
  // Row i gets 1000 + i bytes from seed i, so a file copied to the wrong destination differs in
  // length and content.
  QVERIFY(bundle_->fill(1000));
  StdoutCapture capture;
  const auto staged = nemora::copyAssetsToWorkingDirectory(bundle_->bundle(), layout_);
  // The outcome is kept and checked after the capture ends, so that a failure message is not
  // captured.
  const bool finished = waitFor(staged);
  const QStringList lines = capture.finish().lines();
  QVERIFY(finished);
  QCOMPARE(failureOf(staged), QString());

  QStringList expectedLines;
  QStringList expectedFiles;
  for (const auto& row : BundleFixture::stagedRows()) {
    // Lines are expected in row order. Passing both values to one arg call keeps a percent sign in
    // a path from being taken as a placeholder.
    expectedLines << QStringLiteral("DEBUG: Movefile from %1 to %2")
                         .arg(row.key, workingPath(row.destination));
    expectedFiles << QFileInfo(row.destination).fileName();
    QCOMPARE(readFile(workingPath(row.destination)), bundle_->asset(row.key));
  }
  QCOMPARE(lines, expectedLines);
  // Both lists are sorted alike before comparing, as only the set of names matters.
  expectedFiles.sort();
  // Hidden entries are listed too, so a leftover temporary file would fail the test.
  QStringList stagedFiles = QDir(workingPath(QStringLiteral("avrdude")))
                                .entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
  stagedFiles.sort();
  QCOMPARE(stagedFiles, expectedFiles);
  QCOMPARE(QDir(workingPath(QString()))
               .entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
           QStringList{QStringLiteral("avrdude")});

#ifndef Q_OS_WIN
  // Qt reports the owner's bits and the current user's bits separately; the files belong to this
  // user, so both sets appear, and any group or other bit fails the comparison.
  const auto privateDirectory = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner |
                                QFile::ReadUser | QFile::WriteUser | QFile::ExeUser;
  QCOMPARE(QFile::permissions(workingPath(QString())), privateDirectory);
  QCOMPARE(QFile::permissions(workingPath(QStringLiteral("avrdude"))), privateDirectory);
  // The uploader is run from here, by this user only.
  QCOMPARE(QFile::permissions(workingPath(QStringLiteral("avrdude/avrdude"))), privateDirectory);
  QVERIFY(!(QFile::permissions(workingPath(QStringLiteral("avrdude/avrdude.enc"))) &
            (QFile::ExeOwner | QFile::ExeGroup | QFile::ExeOther)));
#endif
}

// Stages long assets and then short ones over them: the first row shrinks from 5000 to 10 bytes,
// so a copy that did not truncate would keep old bytes at the end.
void TestAssetStaging::stagingTwiceLeavesExactlyEachAssetsBytes() {
  QVERIFY(bundle_->fill(5000));
  StdoutCapture capture;
  auto first = nemora::copyAssetsToWorkingDirectory(bundle_->bundle(), layout_);
  QVERIFY(waitFor(first));
  QCOMPARE(failureOf(first), QString());

  // put truncates, so the same keys now hold the shorter assets.
  QVERIFY(bundle_->fill(10));
  auto second = nemora::copyAssetsToWorkingDirectory(bundle_->bundle(), layout_);
  QVERIFY(waitFor(second));
  capture.finish();
  QCOMPARE(failureOf(second), QString());
  for (const auto& row : BundleFixture::stagedRows()) {
    const QByteArray staged = readFile(workingPath(row.destination));
    QCOMPARE(staged.size(), bundle_->asset(row.key).size());
    QCOMPARE(staged, bundle_->asset(row.key));
  }
}

void TestAssetStaging::completesWithTheWrittenFile() {
  QVERIFY(bundle_->put(QStringLiteral("assets/avrdude/avrdude.enc"), "config"));
  StdoutCapture capture;
  // The asset name leaves out the leading assets/ that the bundle key has, and the folder deeper
  // does not exist beforehand, so the call has to make it.
  auto written =
      nemora::saveFileFromAssets(bundle_->bundle(), layout_, QStringLiteral("avrdude/avrdude.enc"),
                                 QStringLiteral("avrdude/deeper/copy.enc"));
  QVERIFY(waitFor(written));
  capture.finish();
  QCOMPARE(failureOf(written), QString());
  // The future's result is the full path of the copy.
  QCOMPARE(written.result(), workingPath(QStringLiteral("avrdude/deeper/copy.enc")));
  QCOMPARE(readFile(written.result()), QByteArray("config"));
}

void TestAssetStaging::debugLineKeepsTheTemporaryDirectoryAsGiven() {
  // A Windows-style temporary directory: the line joins it with "/" and
  // nothing is normalised. Here it is a relative folder name, so run in a
  // folder of our own.
  const QString previous = QDir::currentPath();
  QVERIFY(QDir::setCurrent(temp_->path()));
  const nemora::UploaderLayout windowsLike =
      nemora::makeUploaderLayout(QStringLiteral("C:\\Temp"), nemora::kWorkingFolderName);
  QVERIFY(bundle_->put(QStringLiteral("assets/avrdude/Windows/avrdude.exe"), "MZ uploader"));

  StdoutCapture capture;
  auto written =
      nemora::saveFileFromAssets(bundle_->bundle(), windowsLike,
                                 QStringLiteral("avrdude/Windows/avrdude.exe"),
                                 QStringLiteral("avrdude/avrdude.exe"));
  const bool finished = waitFor(written);
  const QStringList lines = capture.finish().lines();
  // Goes back only after the wait, as the copy's paths depend on the current folder, and before
  // the checks, since a failing check leaves the function at once.
  QVERIFY(QDir::setCurrent(previous));
  QVERIFY(finished);
  QCOMPARE(failureOf(written), QString());
  QCOMPARE(lines,
           QStringList{QStringLiteral("DEBUG: Movefile from assets/avrdude/Windows/avrdude.exe to "
                                      "C:\\Temp/Nemora01FirmwareUpdater/avrdude/avrdude.exe")});
}

void TestAssetStaging::layoutLiesInItsNamedFolder_data() {
  QTest::addColumn<QString>("folder");
  QTest::newRow("the wizard's") << nemora::kWorkingFolderName;
  QTest::newRow("another program's") << QStringLiteral("Nemora01FirmwareFlash");
  QTest::newRow("with a space and Japanese") << QStringLiteral("書き込み 2");
}

// Every file of a run, and every way to start its uploader, lies in the
// folder that the program names; nothing in another program's folder.
void TestAssetStaging::layoutLiesInItsNamedFolder() {
  QFETCH(QString, folder);
  const QString tmp = temp_->path();
  const nemora::UploaderLayout layout = nemora::makeUploaderLayout(tmp, folder);
  const QString working = tmp + u'/' + folder + u'/';
  QCOMPARE(layout.workingDirectory, working);
  QCOMPARE(layout.pathOf(layout.firmwarePlain),
           working + QStringLiteral("avrdude/Nemora01_V1100.hex"));
  // Guards the loop, which would check nothing for an empty list.
  QVERIFY(!layout.programs.isEmpty());
  for (const nemora::UploaderProgram& program : layout.programs) {
    // Program paths may use backslashes on Windows; elsewhere fromNativeSeparators changes
    // nothing.
    QCOMPARE(QDir::fromNativeSeparators(program.workingDirectory),
             working + QStringLiteral("avrdude/"));
    // The prefix ends in a slash, so a sibling such as avrdude2 would not match.
    QVERIFY2(
        QDir::fromNativeSeparators(program.path).startsWith(working + QStringLiteral("avrdude/")),
        qPrintable(program.path));
  }
}

// Removes the asset of the last row and checks that staging reports it but keeps the copies made
// before.
void TestAssetStaging::missingConfigurationAssetStopsAfterRowThree() {
  QVERIFY(bundle_->fill(100));
  QVERIFY(QFile::remove(bundle_->root.filePath(QStringLiteral("assets/avrdude/avrdude.enc"))));

  StdoutCapture capture;
  auto staged = nemora::copyAssetsToWorkingDirectory(bundle_->bundle(), layout_);
  QVERIFY(waitFor(staged));
  const QString failure = failureOf(staged);
  QVERIFY2(failure.contains(QStringLiteral("assets/avrdude/avrdude.enc")), qPrintable(failure));

  const auto rows = BundleFixture::stagedRows();
  // The bound leaves out the last row: with three rows, 0 and 1 are compared.
  for (qsizetype i = 0; i + 1 < rows.size(); ++i) {
    QCOMPARE(readFile(workingPath(rows.at(i).destination)), bundle_->asset(rows.at(i).key));
  }
  // Not even an empty file may remain, since decryptFile below must see the input as absent.
  QVERIFY(!QFile::exists(workingPath(QStringLiteral("avrdude/avrdude.enc"))));

  // The wizard goes on; the configuration's decryption then finds no input.
  auto decrypted = nemora::decryptFile(layout_, QStringLiteral("avrdude/avrdude.enc"),
                                       QStringLiteral("avrdude/avrdude.conf"));
  QVERIFY(waitFor(decrypted));
  capture.finish();
  QCOMPARE(failureOf(decrypted), QStringLiteral("Input file not found."));
}

QTEST_GUILESS_MAIN(TestAssetStaging)
// What a pass's uploader folder may hold beside what staging wrote there:
// the plain payloads, a file that is being written (or was, when a copy was
// killed meanwhile) and Explorer's own files. Anything else is a stranger.
void TestAssetStaging::uploaderFolderHoldsOnlyOurs_data() {
  QTest::addColumn<QStringList>("planted");
  // The entry that is refused; empty: none.
  QTest::addColumn<QString>("stranger");

  QTest::newRow("what staging wrote") << QStringList() << QString();
  QTest::newRow("and the plain payloads")
      << QStringList{"avrdude.conf", "Nemora01_V1100.hex"} << QString();
  QTest::newRow("a plain payload being written")
      << QStringList{".Nemora01_V1100.hex.new-3f9a0c1b"} << QString();
  QTest::newRow("Explorer's files") << QStringList{"desktop.ini", "Thumbs.db"} << QString();
  QTest::newRow("a library") << QStringList{"avrdude.conf", "version.dll"}
                             << QStringLiteral("version.dll");
  QTest::newRow("a library as if it were being written")
      << QStringList{".version.dll.new-1"} << QStringLiteral(".version.dll.new-1");
  QTest::newRow("a folder") << QStringList{"plugins/"} << QStringLiteral("plugins");
}

void TestAssetStaging::uploaderFolderHoldsOnlyOurs() {
  QFETCH(QStringList, planted);
  QFETCH(QString, stranger);
  nemora::StagingRecord record;
  QCOMPARE(stageBundle(record), QString());
  for (const QString& name : planted) {
    const QString path = workingPath(QStringLiteral("avrdude/") + name);
    if (name.endsWith(u'/')) {
      QVERIFY(QDir().mkpath(path));
    } else {
      QFile file(path);
      QVERIFY(file.open(QIODevice::WriteOnly));
    }
  }

  QString refusal;
  try {
    nemora::checkUploaderFolderHoldsOnlyOurs(layout_, record);
  } catch (const nemora::FileSystemError& error) {
    refusal = QString::fromUtf8(error.what());
  }
  if (stranger.isEmpty()) {
    QCOMPARE(refusal, QString());
  } else {
    QCOMPARE(refusal, QStringLiteral("\"%1\" was not put there by this run")
                          .arg(layout_.pathOf(QStringLiteral("avrdude/")) + stranger));
  }
}

// Windows: the uploader that was checked stays open until the system has
// made the process from it; meanwhile nobody can write, rename or remove
// it, while the system can still open it to run it.
void TestAssetStaging::checkedUploaderCannotBeSwapped() {
#ifndef Q_OS_WIN
  QSKIP("Windows only: a file's sharing mode");
#else
  nemora::StagingRecord record;
  QCOMPARE(stageBundle(record), QString());
  const QString name = layout_.programs.first().stagedName;
  const std::wstring path = QDir::toNativeSeparators(layout_.pathOf(name)).toStdWString();
  const std::wstring aside = path + L".old";

  auto kept = nemora::checkStagedFile(layout_, record, name);
  QVERIFY(kept);
  const DWORD everyone = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
  QCOMPARE(CreateFileW(path.c_str(), GENERIC_WRITE, everyone, nullptr, OPEN_EXISTING, 0, nullptr),
           INVALID_HANDLE_VALUE);
  QCOMPARE(GetLastError(), DWORD(ERROR_SHARING_VIOLATION));
  QVERIFY(!MoveFileExW(path.c_str(), aside.c_str(), 0));
  QCOMPARE(GetLastError(), DWORD(ERROR_SHARING_VIOLATION));
  QVERIFY(!DeleteFileW(path.c_str()));
  QCOMPARE(GetLastError(), DWORD(ERROR_SHARING_VIOLATION));
  // As CreateProcess opens the program it runs.
  const HANDLE running = CreateFileW(path.c_str(), GENERIC_READ | GENERIC_EXECUTE,
                                     FILE_SHARE_READ | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                     0, nullptr);
  QVERIFY(running != INVALID_HANDLE_VALUE);
  CloseHandle(running);

  // Once let go, the file is anyone's to change again.
  kept.reset();
  QVERIFY(MoveFileExW(path.c_str(), aside.c_str(), 0));
#endif
}

#include "tst_asset_staging.moc"
