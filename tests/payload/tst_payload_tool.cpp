// nemora_payload: seal and open round trips, and its failures.

#include <QDir>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

#include "file_cryptor.h"
#include "payload_test_support.h"

using namespace payload_test;

namespace {

// The default of -1 is none of the codes 0, 1 and 2 that the tests expect, so a run with no real
// exit code fails every comparison.
struct ToolRun {
  int exitCode = -1;
  QString errorText;
};

ToolRun runTool(const QStringList& arguments) {
  QProcess tool;
  tool.start(QStringLiteral(NEMORA_PAYLOAD_TOOL), arguments);
  // A tool that does not start, runs past 30 seconds or crashes gives the default ToolRun, with no
  // error text. If it is still running, the QProcess destructor kills it on the way out.
  if (!tool.waitForFinished(30000) || tool.exitStatus() != QProcess::NormalExit) return {};
  return {tool.exitCode(), QString::fromLocal8Bit(tool.readAllStandardError())};
}

// A payload in the build's key whose last plain byte is 'a': never valid
// padding, whatever the key.
QByteArray badlyPaddedPayload() {
  const nemora::FileCryptor build(nemora::FileCryptor::makeIV(), nemora::FileCryptor::makeKey(),
                                  QString());
  // Padding adds a whole block to input that already fills its blocks, so 32 bytes encrypt to 48.
  // Cutting back to 32 drops that block and leaves 'a' (97) where a pad length of 1 to 16 belongs.
  // The length is still a multiple of 16, so the input gets past the length check and fails at the
  // padding.
  return build.encryptBytes(QByteArray(32, 'a')).left(32);
}

}  // namespace

class TestPayloadTool : public QObject {
  Q_OBJECT

 private slots:
  void init() {
    // Each data row gets a new folder and the assignment deletes the previous one, so a directory
    // listing shows only what the current row made.
    dir_ = std::make_unique<QTemporaryDir>();
    QVERIFY(dir_->isValid());
  }

  void sealThenOpenGivesThePlainFile_data();
  void sealThenOpenGivesThePlainFile();
  void failuresExitNonZeroAndLeaveNoOutput_data();
  void failuresExitNonZeroAndLeaveNoOutput();
  void failedOpenKeepsAnExistingOutput();
  void wrongUsageIsExplained();

 private:
  QString path(const QString& name) const { return dir_->filePath(name); }
  std::unique_ptr<QTemporaryDir> dir_;
};

void TestPayloadTool::sealThenOpenGivesThePlainFile_data() {
  QTest::addColumn<int>("length");
  // The lengths lie on both sides of the 16-byte block edge: 15 seals to 16 bytes, 16 and 17 to
  // 32, and 5000 to 5008.
  for (int length : {0, 1, 15, 16, 17, 5000}) QTest::addRow("%d bytes", length) << length;
}

void TestPayloadTool::sealThenOpenGivesThePlainFile() {
  QFETCH(int, length);
  const QByteArray plain = patternBytes(length, 3);
  QVERIFY(writeFile(path("plain"), plain));

  const ToolRun seal = runTool({QStringLiteral("seal"), path("plain"), path("sealed.enc")});
  QCOMPARE(seal.exitCode, 0);
  const QByteArray sealed = readFile(path("sealed.enc"));
  QCOMPARE(sealed.size(), (length / 16 + 1) * 16);
  // Length 0 is exempt because every byte array contains the empty one.
  QVERIFY(length == 0 || !sealed.contains(plain));

  const ToolRun open = runTool({QStringLiteral("open"), path("sealed.enc"), path("opened")});
  QCOMPARE(open.exitCode, 0);
  QCOMPARE(readFile(path("opened")), plain);

  // The tool seals with the build's key and IV, the ones decryptFile uses.
  QByteArray data = sealed;
  nemora::FileCryptor(nemora::FileCryptor::makeIV(), nemora::FileCryptor::makeKey(), QString())
      .decryptInPlace(data);
  QCOMPARE(data, plain);
}

void TestPayloadTool::failuresExitNonZeroAndLeaveNoOutput_data() {
  QTest::addColumn<QString>("command");
  QTest::addColumn<QByteArray>("input");  // null: no input file
  QTest::addColumn<QString>("message");
  QTest::newRow("seal, missing input")
      << QStringLiteral("seal") << QByteArray() << QStringLiteral("Input file not found.");
  QTest::newRow("open, missing input")
      << QStringLiteral("open") << QByteArray() << QStringLiteral("Input file not found.");
  // An empty but non-null array: the test writes a zero-length file for it, whereas the null
  // QByteArray() above leaves the file missing.
  QTest::newRow("open, empty input")
      << QStringLiteral("open") << QByteArray("") << QStringLiteral("empty");
  // 20 bytes are one whole block and 4 bytes over.
  QTest::newRow("open, wrong length")
      << QStringLiteral("open") << QByteArray(20, 'x') << QStringLiteral("not a multiple of 16");
  QTest::newRow("open, bad padding")
      << QStringLiteral("open") << badlyPaddedPayload() << QStringLiteral("padding");
}

void TestPayloadTool::failuresExitNonZeroAndLeaveNoOutput() {
  QFETCH(QString, command);
  QFETCH(QByteArray, input);
  QFETCH(QString, message);
  if (!input.isNull()) QVERIFY(writeFile(path("input"), input));
  const ToolRun run = runTool({command, path("input"), path("output")});
  QCOMPARE(run.exitCode, 1);
  QVERIFY2(run.errorText.contains(message), qPrintable(run.errorText));
  QVERIFY(!QFile::exists(path("output")));
  // Nothing half-written is left beside it either.
  const QStringList left = QDir(dir_->path()).entryList(QDir::Files | QDir::Hidden);
  // Hidden files are listed too, so a temporary file with a leading dot would also fail this.
  QCOMPARE(left, input.isNull() ? QStringList() : QStringList{QStringLiteral("input")});
}

void TestPayloadTool::failedOpenKeepsAnExistingOutput() {
  QVERIFY(writeFile(path("input"), badlyPaddedPayload()));
  // The padding can be judged only after decryption, so this fails if the tool truncates or
  // replaces the output before it knows the result.
  QVERIFY(writeFile(path("output"), "earlier"));
  QCOMPARE(runTool({QStringLiteral("open"), path("input"), path("output")}).exitCode, 1);
  QCOMPARE(readFile(path("output")), QByteArray("earlier"));
}

void TestPayloadTool::wrongUsageIsExplained() {
  const ToolRun run = runTool({QStringLiteral("unseal"), path("a"), path("b")});
  // Neither path exists, yet the code is 2 and not the 1 of a missing input: the command word is
  // judged before the files are looked at.
  QCOMPARE(run.exitCode, 2);
  QVERIFY2(run.errorText.contains(QStringLiteral("usage:")), qPrintable(run.errorText));
}

QTEST_GUILESS_MAIN(TestPayloadTool)
#include "tst_payload_tool.moc"
