// nemora01-flash.exe, the command-line updater of the Windows zip, under
// Wine: from the zip's unpacked copy, with its own serialport.dll and the
// Windows avrdude, it writes the simulated Nemora01, which Wine reaches as
// COM5 and whose name the registry lists under SERIALCOMM, as Windows' serial
// driver lists a USB serial port.
#include <signal.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include "intel_hex.h"
#include "wine_harness.h"

namespace {

const QString kBundle = QStringLiteral(NEMORA_WINDOWS_BUNDLE);
const QString kNativeTools = QStringLiteral(NEMORA_TOOLS_DIR);
constexpr int kPatienceMs = 120000;

const QString kSerialComm = QStringLiteral("HKLM\\HARDWARE\\DEVICEMAP\\SERIALCOMM");
const QString kDeviceValue = QStringLiteral("\\Device\\Serial4");

bool uploaderRunning() {
  return QProcess::execute(QStringLiteral("pgrep"), {"-f", "avrdude\\.exe"}) == 0;
}

}  // namespace

class TestWindowsFlash : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase();
  void cleanup();
  void writesCom5();

 private:
  // Runs nemora01-flash.exe with arguments to its end; its standard output.
  QByteArray run(const QStringList& arguments, int* exitCode);

  QString com5_;
  std::unique_ptr<QProcess> device_;
};

void TestWindowsFlash::initTestCase() {
  const QString missing = wine::missingPrerequisite();
  QVERIFY2(missing.isEmpty(), qPrintable(missing));
  QVERIFY2(QFile::exists(kBundle + "/nemora01-flash.exe"), qPrintable(kBundle));
  com5_ = qEnvironmentVariable("WINEPREFIX") + "/dosdevices/com5";
}

void TestWindowsFlash::cleanup() {
  device_.reset();  // kills the simulator if it still runs
  QFile::remove(com5_);
  wine::reg({"delete", kSerialComm, "/v", kDeviceValue, "/f"});
}

QByteArray TestWindowsFlash::run(const QStringList& arguments, int* exitCode) {
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.remove("ASAN_OPTIONS");
  // The zip's serialport.dll, as a user's copy loads it.
  env.remove("LIBSERIALPORT_PATH");
  // avrdude.exe sets DTR and RTS, which Wine cannot do on a pseudo-terminal
  // without the shim.
  env.insert("LD_PRELOAD", kNativeTools + "/libnemora_modem_shim.so");
  QProcess flash;
  flash.setProcessEnvironment(env);
  flash.setProcessChannelMode(QProcess::ForwardedErrorChannel);
  flash.setWorkingDirectory(QDir::rootPath());
  flash.start(wine::launcher(), QStringList{kBundle + "/nemora01-flash.exe"} + arguments);
  const bool ended = flash.waitForFinished(kPatienceMs);
  *exitCode = ended && flash.exitStatus() == QProcess::NormalExit ? flash.exitCode() : -1;
  if (!ended) flash.kill();
  return flash.readAllStandardOutput();
}

void TestWindowsFlash::writesCom5() {
  QTemporaryDir state;
  QVERIFY(state.isValid());
  // Wine opens \\.\COM5 through this link to the simulator's stable link.
  QFile::remove(com5_);
  QVERIFY(QFile::link(state.filePath("nemora01"), com5_));
  device_ = std::make_unique<QProcess>();
  device_->start(
      kNativeTools + "/nemora_sim",
      {"--no-window", "--link", state.filePath("nemora01"), "--image", state.filePath("flash.bin"),
       "--ports-file", state.filePath("ports"), "--port-name", "COM5", "--plugged"});
  QVERIFY(device_->waitForStarted());
  QTRY_VERIFY(QFileInfo(state.filePath("nemora01")).isSymLink());
  QVERIFY(wine::reg({"add", kSerialComm, "/v", kDeviceValue, "/t", "REG_SZ", "/d", "COM5", "/f"}));

  int exitCode = -1;
  const QByteArray listed = run({"--list"}, &exitCode);
  QCOMPARE(exitCode, 0);
  QVERIFY2(listed.split('\n').contains("COM5\r") || listed.split('\n').contains("COM5"),
           listed.constData());

  const QByteArray out = run({"--port", "COM5", "--json"}, &exitCode);
  QCOMPARE(exitCode, 0);
  QList<QJsonObject> events;
  for (const QByteArray& line : out.split('\n')) {
    if (line.trimmed().isEmpty()) continue;
    const QJsonDocument document = QJsonDocument::fromJson(line.trimmed());
    QVERIFY2(document.isObject(), line.constData());
    events << document.object();
  }
  QVERIFY2(events.size() >= 3, out.constData());
  QCOMPARE(events.first()["event"].toString(), QStringLiteral("start"));
  QCOMPARE(events.last()["event"].toString(), QStringLiteral("done"));
  QCOMPARE(events.last()["port"].toString(), QStringLiteral("COM5"));
  QCOMPARE(events.last()["outcome"].toString(), QStringLiteral("succeeded"));
  QCOMPARE(events.last()["returnCode"].toInt(-1), 0);
  // Wine's process of the uploader goes a moment after its Windows side.
  QTRY_VERIFY_WITH_TIMEOUT(!uploaderRunning(), 10000);

  device_->terminate();
  QVERIFY(device_->waitForFinished(10000));
  QVERIFY2(test_support::savedFlashHoldsFirmware(state.path(),
                                                 QStringLiteral(NEMORA_SAMPLE_FIRMWARE)),
           "the device's flash does not hold the sample firmware");
}

QTEST_GUILESS_MAIN(TestWindowsFlash)
#include "tst_windows_flash.moc"
