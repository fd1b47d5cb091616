// decryptFile: decrypts a staged payload in the working directory with the
// build's key and IV, with its two DEBUG lines.

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

#include "decrypt_file.h"
#include "file_cryptor.h"
#include "payload_test_support.h"
#include "stdout_capture.h"

using namespace payload_test;
using test_support::StdoutCapture;

namespace {

// Encrypts with the IV and key from makeIV and makeKey, so that decryptFile can open the result as
// it would a payload of the build.
QByteArray sealWithTheBuildKeys(const QByteArray& plain) {
  return nemora::FileCryptor(nemora::FileCryptor::makeIV(), nemora::FileCryptor::makeKey(),
                             QString())
      .encryptBytes(plain);
}

const QString kInput = QStringLiteral("avrdude/avrdude.enc");
const QString kOutput = QStringLiteral("avrdude/avrdude.conf");
// The lines name the input relative to the working directory, as it was passed, not by its full
// path.
const QString kStarted = QStringLiteral("DEBUG: Decrypt file avrdude/avrdude.enc");
const QString kDone = QStringLiteral("DEBUG: Decrypt file avrdude/avrdude.enc. Done.");

}  // namespace

// Places payloads directly in the working folder instead of staging them, so these tests need no
// asset bundle.
class TestDecryptFile : public QObject {
  Q_OBJECT

 private slots:
  void init();
  void cleanup();

  void writesThePlainFileNextToThePayload();
  void failuresEndWithoutTheDoneLine_data();
  void failuresEndWithoutTheDoneLine();

 private:
  QString workingPath(const QString& name) const {
    return temp_->path() + QStringLiteral("/Nemora01FirmwareUpdater/") + name;
  }
  std::unique_ptr<QTemporaryDir> temp_;
  nemora::UploaderLayout layout_;
};

void TestDecryptFile::init() {
  temp_ = std::make_unique<QTemporaryDir>();
  QVERIFY(temp_->isValid());
  layout_ = nemora::makeUploaderLayout(temp_->path(), nemora::kWorkingFolderName);
  // The directories as staging leaves them.
  QVERIFY(QDir().mkpath(workingPath(QStringLiteral("avrdude"))));
  const auto privateDirectory = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner;
  // Set after mkpath has made both folders; the execute bit lets the owner enter them.
  QVERIFY(QFile::setPermissions(workingPath(QString()), privateDirectory));
  QVERIFY(QFile::setPermissions(workingPath(QStringLiteral("avrdude")), privateDirectory));
}

void TestDecryptFile::cleanup() {
  temp_.reset();
}

void TestDecryptFile::writesThePlainFileNextToThePayload() {
  const QByteArray plain = patternBytes(3000, 9);
  QVERIFY(writeFile(workingPath(kInput), sealWithTheBuildKeys(plain)));
  StdoutCapture capture;
  auto done = nemora::decryptFile(layout_, kInput, kOutput);
  const bool finished = waitFor(done);
  const QStringList lines = capture.finish().lines();
  QVERIFY(finished);
  QCOMPARE(failureOf(done), QString());
  QCOMPARE(lines, (QStringList{kStarted, kDone}));
  // The result is the full path, though the output was given relative to the working directory.
  QCOMPARE(done.result(), workingPath(kOutput));
  QCOMPARE(readFile(workingPath(kOutput)), plain);
}

// The second payload encrypts 32 bytes and keeps only the first 32 of the result, which cuts off
// the padding that the encryption put after them.
void TestDecryptFile::failuresEndWithoutTheDoneLine_data() {
  QTest::addColumn<QByteArray>("payload");  // null: no input file
  QTest::addColumn<QString>("message");
  QTest::newRow("missing input") << QByteArray() << QStringLiteral("Input file not found.");
  // Whole blocks of 'a' without their padding block: never valid padding.
  QTest::newRow("bad padding") << sealWithTheBuildKeys(QByteArray(32, 'a')).left(32)
                               << QStringLiteral("padding");
}

void TestDecryptFile::failuresEndWithoutTheDoneLine() {
  QFETCH(QByteArray, payload);
  QFETCH(QString, message);
  // Tests for null, not for empty: a default-constructed QByteArray stands for no input file.
  if (!payload.isNull()) QVERIFY(writeFile(workingPath(kInput), payload));
  StdoutCapture capture;
  auto done = nemora::decryptFile(layout_, kInput, kOutput);
  const bool finished = waitFor(done);
  const QStringList lines = capture.finish().lines();
  QVERIFY(finished);
  const QString failure = failureOf(done);
  // contains lets a row give just a part of the message, such as padding.
  QVERIFY2(failure.contains(message), qPrintable(failure));
  // The start line is expected even when the input is missing.
  QCOMPARE(lines, QStringList{kStarted});
  // The output that did not exist is left behind empty.
  QVERIFY(QFile::exists(workingPath(kOutput)));
  // readFile gives a marker text for a file it cannot open, so equality with empty bytes proves
  // that the file could be read and is empty.
  QCOMPARE(readFile(workingPath(kOutput)), QByteArray(""));
}

QTEST_GUILESS_MAIN(TestDecryptFile)
#include "tst_decrypt_file.moc"
