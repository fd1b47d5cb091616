// The asset bundle that the build makes, and the sample firmware it seals.

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include "asset_staging.h"
#include "decrypt_file.h"
#include "file_cryptor.h"
#include "payload_test_support.h"
#include "stdout_capture.h"

using namespace payload_test;
using test_support::StdoutCapture;

namespace {

const QString kAssets = QStringLiteral(NEMORA_ASSETS_DIR);
const QString kSampleFirmware =
    QStringLiteral(NEMORA_SOURCE_DIR "/assets/firmware/Nemora01_V1100.hex");

}  // namespace

// Checks the files under kAssets against the sources they are made from; the last test also takes
// them through staging, decryption and a run of the uploader.
class TestAssetBundle : public QObject {
  Q_OBJECT

 private slots:
  void sealedPayloadsOpenToTheirSources_data();
  void sealedPayloadsOpenToTheirSources();
  void bundleCarriesTheBuildMachinesUploader();
  void bundleCarriesThePictures();
  void sampleFirmwareIsAnApplicationImageInIntelHex();
  void sampleFirmwareIsMadeDeterministically();
  void stagedBundleDecryptsToTheSources();
};

void TestAssetBundle::sealedPayloadsOpenToTheirSources_data() {
  QTest::addColumn<QString>("key");
  QTest::addColumn<QString>("source");
  QTest::newRow("firmware") << "assets/avrdude/Nemora01_V1100.enc" << kSampleFirmware;
  QTest::newRow("uploader configuration")
      << "assets/avrdude/avrdude.enc" << QStringLiteral(NEMORA_AVRDUDE_CONF);
}

void TestAssetBundle::sealedPayloadsOpenToTheirSources() {
  QFETCH(QString, key);
  QFETCH(QString, source);
  QByteArray data = readFile(kAssets + QLatin1Char('/') + key);
  const QByteArray plain = readFile(source);
  QVERIFY(!plain.isEmpty());
  // Checked before decryptInPlace overwrites data: the first 64 plain bytes must not appear in the
  // sealed file.
  QVERIFY(!data.contains(plain.left(64)));
  nemora::FileCryptor(nemora::FileCryptor::makeIV(), nemora::FileCryptor::makeKey(), QString())
      .decryptInPlace(data);
  QCOMPARE(data, plain);
}

void TestAssetBundle::bundleCarriesTheBuildMachinesUploader() {
#ifdef Q_OS_WIN
  QVERIFY(QFileInfo(kAssets + QStringLiteral("/assets/avrdude/Windows/avrdude.exe")).isFile());
  QVERIFY(QFileInfo(kAssets + QStringLiteral("/assets/avrdude/Windows/avrdude.pdb")).isFile());
#else
  const QString uploader = kAssets + QStringLiteral("/assets/avrdude/Linux/avrdude");
  // Must be byte for byte the uploader that the build was pointed at; the Windows folder must be
  // absent here.
  QCOMPARE(readFile(uploader), readFile(QStringLiteral(NEMORA_AVRDUDE_LINUX)));
  QVERIFY(!QFileInfo::exists(kAssets + QStringLiteral("/assets/avrdude/Windows")));
#endif
}

void TestAssetBundle::bundleCarriesThePictures() {
  const QDir sources(QStringLiteral(NEMORA_SOURCE_DIR "/assets/images"));
  const QStringList pictures = sources.entryList({QStringLiteral("*.png")}, QDir::Files);
  // Without this the loop would pass with nothing compared.
  if (pictures.isEmpty()) QSKIP("no pictures are committed yet");
  for (const QString& name : pictures) {
    QCOMPARE(readFile(kAssets + QStringLiteral("/assets/images/") + name),
             readFile(sources.filePath(name)));
  }
}

// Walks the file record by record, tracking the address that the next data record must have, so a
// gap, an overlap or a reordering fails.
void TestAssetBundle::sampleFirmwareIsAnApplicationImageInIntelHex() {
  QFile file(kSampleFirmware);
  QVERIFY(file.open(QIODevice::ReadOnly | QIODevice::Text));
  int expectedAddress = 0x200;  // the bootloader owns the flash below it
  int dataBytes = 0;
  bool ended = false;
  while (!file.atEnd()) {
    const QByteArray line = file.readLine().trimmed();
    // Runs for each line before it is parsed, so even a second end record fails.
    QVERIFY2(!ended, "records after the end-of-file record");
    QVERIFY2(line.startsWith(':'), line.constData());
    const QByteArray record = QByteArray::fromHex(line.mid(1));
    // fromHex skips characters that are not hex digits, so a result shorter than one byte per two
    // characters reveals them.
    QCOMPARE(record.size() * 2, line.size() - 1);
    QVERIFY(record.size() >= 5);
    // The five are the length byte, two address bytes, the type and the checksum: a record with 16
    // data bytes has 21 bytes, in 43 characters with the colon.
    QCOMPARE(record.size(), 5 + static_cast<unsigned char>(record[0]));
    int sum = 0;
    for (char byte : record) sum += static_cast<unsigned char>(byte);
    // The checksum byte is the two's complement of the other bytes' sum, so all bytes together add
    // up to 0 modulo 256.
    QVERIFY2((sum & 0xFF) == 0, line.constData());
    // High byte first: 0x02 and 0x00 give 0x200.
    const int address =
        (static_cast<unsigned char>(record[1]) << 8) | static_cast<unsigned char>(record[2]);
    const int type = static_cast<unsigned char>(record[3]);
    if (type == 0x01) {
      ended = true;
      continue;
    }
    QCOMPARE(type, 0x00);  // plain data below 64 KiB needs no other records
    QCOMPARE(address, expectedAddress);
    expectedAddress += record[0];
    dataBytes += record[0];
  }
  QVERIFY(ended);
  // 28672 to 31744 bytes. As the data has no gaps, the largest image ends at 0x200 + 31744 =
  // 0x7E00.
  QVERIFY2(dataBytes >= 28 * 1024 && dataBytes <= 31 * 1024,
           qPrintable(QString::number(dataBytes)));
  // expectedAddress is now one past the last data byte, so 0x8000 itself would still fit.
  QVERIFY(expectedAddress <= 0x8000);  // 32 KiB of flash
}

void TestAssetBundle::sampleFirmwareIsMadeDeterministically() {
  QTemporaryDir dir;
  QVERIFY(dir.isValid());
  const QString output = dir.filePath(QStringLiteral("made.hex"));
  // execute returns a negative number when the program cannot start or crashes, so the check for 0
  // covers these cases too.
  const int exitCode = QProcess::execute(
      QStringLiteral(NEMORA_CMAKE_COMMAND),
      {QStringLiteral("-DOUTPUT=") + output, QStringLiteral("-P"),
       QStringLiteral(NEMORA_SOURCE_DIR "/assets/firmware/make_sample_firmware.cmake")});
  QCOMPARE(exitCode, 0);
  QCOMPARE(readFile(output), readFile(kSampleFirmware));
}

void TestAssetBundle::stagedBundleDecryptsToTheSources() {
  QTemporaryDir temp;
  QVERIFY(temp.isValid());
  const nemora::UploaderLayout layout =
      nemora::makeUploaderLayout(temp.path(), nemora::kWorkingFolderName);
  const QString working = temp.path() + QStringLiteral("/Nemora01FirmwareUpdater/avrdude/");

  StdoutCapture capture;
  // Staging must finish first, as decryptFile reads the staged copies from the layout's folder.
  auto staged = nemora::copyAssetsToWorkingDirectory(tessel::AssetBundle(kAssets), layout);
  QVERIFY(waitFor(staged));
  QString failure = failureOf(staged);
  auto config = nemora::decryptFile(layout, layout.configPayload, layout.configPlain);
  QVERIFY(waitFor(config));
  auto firmware = nemora::decryptFile(layout, layout.firmwarePayload, layout.firmwarePlain);
  QVERIFY(waitFor(firmware));
  capture.finish();

  QCOMPARE(failure, QString());
  QCOMPARE(failureOf(config), QString());
  QCOMPARE(failureOf(firmware), QString());
  QCOMPARE(readFile(working + QStringLiteral("avrdude.conf")),
           readFile(QStringLiteral(NEMORA_AVRDUDE_CONF)));
  QCOMPARE(readFile(working + QStringLiteral("Nemora01_V1100.hex")), readFile(kSampleFirmware));
#ifndef Q_OS_WIN
  // The staged uploader runs, with the decrypted configuration beside it.
  QProcess uploader;
  // The relative avrdude.conf passed with -C is looked up from here.
  uploader.setWorkingDirectory(working);
  // The port does not exist, so the run is expected to fail after reading the configuration; the
  // log, not the exit code, is what is checked.
  uploader.start(working + QStringLiteral("avrdude"),
                 {QStringLiteral("-C"), QStringLiteral("avrdude.conf"), QStringLiteral("-p"),
                  QStringLiteral("m3208"), QStringLiteral("-c"), QStringLiteral("arduino"),
                  QStringLiteral("-P"), QStringLiteral("/nonexistent"), QStringLiteral("-n")});
  // This is also false when the program could not be started.
  QVERIFY(uploader.waitForFinished(60000));
  const QString log = QString::fromLocal8Bit(uploader.readAllStandardError());
  QVERIFY2(log.contains(QStringLiteral("/nonexistent")), qPrintable(log));
  QVERIFY2(!log.contains(QStringLiteral("can't open config")), qPrintable(log));
#endif
}

QTEST_GUILESS_MAIN(TestAssetBundle)
#include "tst_asset_bundle.moc"
