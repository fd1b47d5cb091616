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
#include <QMap>
#include <QProcess>
#include <QRegularExpression>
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

// The columns of a record's one unit by name; empty unless the record holds
// its header and exactly one unit.
QMap<QByteArray, QByteArray> onlyUnitOf(const QString& record) {
  QFile file(record);
  if (!file.open(QIODevice::ReadOnly)) return {};
  const QList<QByteArray> lines = file.readAll().trimmed().split('\n');
  if (lines.size() != 2) return {};
  const QList<QByteArray> header = lines[0].trimmed().split(',');
  const QList<QByteArray> values = lines[1].trimmed().split(',');
  QMap<QByteArray, QByteArray> unit;
  for (qsizetype i = 0; i < header.size(); ++i) unit.insert(header[i], values.value(i));
  return unit;
}

// The hidden window of nemora01-flash that hears of the session's end.
const QString kSessionWindowClass = QStringLiteral("NEMORA01_FLASH_SESSION_WINDOW");

}  // namespace

class TestWindowsFlash : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase();
  void cleanup();
  void writesCom5();
  void sessionEndDuringWrite();
  void ctrlCDuringWrite();

 private:
  // The simulated device on COM5, plugged in, with the simulator's extra
  // arguments; its state in state.
  void startDevice(const QTemporaryDir& state, const QStringList& extra);
  // nemora01-flash.exe as a user's copy runs it, with the modem-control
  // shim, started with arguments; or, with the same environment, another
  // Windows program that starts it.
  std::unique_ptr<QProcess> start(const QStringList& arguments,
                                  QProcess::ProcessChannelMode channels,
                                  const QString& program = kBundle + "/nemora01-flash.exe");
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

std::unique_ptr<QProcess> TestWindowsFlash::start(const QStringList& arguments,
                                                  QProcess::ProcessChannelMode channels,
                                                  const QString& program) {
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.remove("ASAN_OPTIONS");
  // The zip's serialport.dll, as a user's copy loads it.
  env.remove("LIBSERIALPORT_PATH");
  // avrdude.exe sets DTR and RTS, which Wine cannot do on a pseudo-terminal
  // without the shim.
  env.insert("LD_PRELOAD", kNativeTools + "/libnemora_modem_shim.so");
  auto flash = std::make_unique<QProcess>();
  flash->setProcessEnvironment(env);
  flash->setProcessChannelMode(channels);
  flash->setWorkingDirectory(QDir::rootPath());
  flash->start(wine::launcher(), QStringList{program} + arguments);
  return flash;
}

QByteArray TestWindowsFlash::run(const QStringList& arguments, int* exitCode) {
  const auto flash = start(arguments, QProcess::ForwardedErrorChannel);
  const bool ended = flash->waitForFinished(kPatienceMs);
  *exitCode = ended && flash->exitStatus() == QProcess::NormalExit ? flash->exitCode() : -1;
  if (!ended) flash->kill();
  return flash->readAllStandardOutput();
}

void TestWindowsFlash::startDevice(const QTemporaryDir& state, const QStringList& extra) {
  // Wine opens \\.\COM5 through this link to the simulator's stable link.
  QFile::remove(com5_);
  QVERIFY(QFile::link(state.filePath("nemora01"), com5_));
  device_ = std::make_unique<QProcess>();
  device_->start(kNativeTools + "/nemora_sim",
                 QStringList{"--no-window", "--link", state.filePath("nemora01"), "--image",
                             state.filePath("flash.bin"), "--ports-file", state.filePath("ports"),
                             "--port-name", "COM5", "--plugged"} +
                     extra);
  QVERIFY(device_->waitForStarted());
  QTRY_VERIFY(QFileInfo(state.filePath("nemora01")).isSymLink());
  QVERIFY(wine::reg({"add", kSerialComm, "/v", kDeviceValue, "/t", "REG_SZ", "/d", "COM5", "/f"}));
}

void TestWindowsFlash::writesCom5() {
  QTemporaryDir state;
  QVERIFY(state.isValid());
  startDevice(state, {});
  if (QTest::currentTestFailed()) return;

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
  QVERIFY2(
      test_support::savedFlashHoldsFirmware(state.path(), QStringLiteral(NEMORA_SAMPLE_FIRMWARE)),
      "the device's flash does not hold the sample firmware");
}

// A sign-out during a write: the hidden window holds it back, unless it
// cannot wait, and when it comes all the same, the run has stopped its write,
// recorded it, summed up and removed its plain files and its lock before its
// answer, as the process may be ended right after it.
void TestWindowsFlash::sessionEndDuringWrite() {
  QTemporaryDir state;
  QVERIFY(state.isValid());
  // A device that never answers keeps the uploader trying for a while.
  startDevice(state, {"--silent"});
  if (QTest::currentTestFailed()) return;
  const QString record = state.filePath("units.csv");
  const auto flash =
      start({"--port", "COM5", "--record", "Z:" + record, "--debug"}, QProcess::SeparateChannels);
  QVERIFY(flash->waitForStarted());
  QByteArray debugOutput;
  QVERIFY2(QTest::qWaitFor(
               [&] {
                 debugOutput += flash->readAllStandardError();
                 return uploaderRunning();
               },
               kPatienceMs),
           "the uploader never started");
  debugOutput += flash->readAllStandardError();
  const QString working = wine::stagedWorkingFolder(QString::fromUtf8(debugOutput),
                                                    QStringLiteral("Nemora01FirmwareFlash"));
  QVERIFY2(!working.isEmpty(), debugOutput.constData());
  const QString uploaderFolder = working + "/avrdude";
  QVERIFY(!wine::plainFilesIn(uploaderFolder).isEmpty());

  wine::Session probe(QStringLiteral("flash_session_end"));
  const auto answer = [&](const char* message, const char* wparam, const char* lparam) {
    const wine::Result sent =
        probe.run(QStringLiteral("window_probe.exe"),
                  {"--class", kSessionWindowClass, "send", message, wparam, lparam});
    return sent.exitCode == 0 ? wine::keyValues(sent.output).value("result") : QString();
  };
  // WM_QUERYENDSESSION for a sign-out, then for an end that cannot wait.
  QCOMPARE(answer("0x11", "0", "0x80000000"), QStringLiteral("0"));
  QCOMPARE(answer("0x11", "0", "0x40000000"), QStringLiteral("1"));
  QVERIFY(uploaderRunning());

  // WM_ENDSESSION: the session ends.
  QCOMPARE(answer("0x16", "1", "0x80000000"), QStringLiteral("0"));
  QCOMPARE(wine::plainFilesIn(uploaderFolder), QStringList());
  QVERIFY2(!QFileInfo::exists(working + "/updater.lock"), "the lock is still held");
  const QMap<QByteArray, QByteArray> unit = onlyUnitOf(record);
  QCOMPARE(unit.value("port"), QByteArray("COM5"));
  QCOMPARE(unit.value("outcome"), QByteArray("interrupted"));
  QCOMPARE(unit.value("reason"), QByteArray("Stopped by the session's end before the write ended."));
  // Ended and waited for before the answer; Wine's Unix process may take a
  // moment longer to leave the process list.
  QTRY_VERIFY_WITH_TIMEOUT(!uploaderRunning(), 5000);

  // Nothing ends it under Wine: it ends its run as the event loop goes on.
  QTRY_COMPARE_WITH_TIMEOUT(flash->state(), QProcess::NotRunning, 30000);
  QCOMPARE(flash->exitStatus(), QProcess::NormalExit);
  QCOMPARE(flash->exitCode(), 1);
  const QByteArray out = flash->readAllStandardOutput();
  QVERIFY2(out.contains("0 written, 1 failed"), out.constData());
  // Summed up once, inside the notice.
  QCOMPARE(out.count("written, "), 1);
}

// Ctrl-C in the technician's console during a write: the run stops its
// uploader itself and records the unit as interrupted (not as an uploader
// that crashed), sums up, and leaves no plain file or lock behind.
void TestWindowsFlash::ctrlCDuringWrite() {
  QTemporaryDir state;
  QVERIFY(state.isValid());
  startDevice(state, {"--silent"});
  if (QTest::currentTestFailed()) return;
  const QString record = state.filePath("units.csv");
  const QString go = state.filePath("go");
  const QString output = state.filePath("output.txt");
  const QString errors = state.filePath("errors.txt");
  const auto console = start({wine::windowsPath(go), wine::windowsPath(output),
                              wine::windowsPath(errors),
                              wine::windowsPath(kBundle + "/nemora01-flash.exe"), "--port", "COM5",
                              "--record", wine::windowsPath(record), "--debug"},
                             QProcess::SeparateChannels,
                             wine::programFolder() + "/console_ctrl.exe");
  QVERIFY(console->waitForStarted());
  const auto debugOutput = [&] {
    QFile file(errors);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
  };
  QVERIFY2(QTest::qWaitFor(uploaderRunning, kPatienceMs), qPrintable(debugOutput()));
  const QString working =
      wine::stagedWorkingFolder(debugOutput(), QStringLiteral("Nemora01FirmwareFlash"));
  QVERIFY2(!working.isEmpty(), qPrintable(debugOutput()));
  const QString uploaderFolder = working + "/avrdude";
  QVERIFY(!wine::plainFilesIn(uploaderFolder).isEmpty());

  QFile pressed(go);
  QVERIFY(pressed.open(QIODevice::WriteOnly));
  pressed.close();
  QVERIFY(console->waitForFinished(2 * kPatienceMs + 10000));
  const auto answer = wine::keyValues(console->readAllStandardOutput());
  QCOMPARE(answer.value("pressed"), QStringLiteral("Ctrl-C"));
  QCOMPARE(answer.value("exitCode"), QStringLiteral("1"));

  const QMap<QByteArray, QByteArray> unit = onlyUnitOf(record);
  QCOMPARE(unit.value("port"), QByteArray("COM5"));
  QCOMPARE(unit.value("outcome"), QByteArray("interrupted"));
  QCOMPARE(unit.value("reason"), QByteArray("Stopped by Ctrl-C before the write ended."));
  QCOMPARE(wine::plainFilesIn(uploaderFolder), QStringList());
  QVERIFY2(!QFileInfo::exists(working + "/updater.lock"), "the lock is still held");
  QTRY_VERIFY_WITH_TIMEOUT(!uploaderRunning(), 5000);
  QFile summary(output);
  QVERIFY(summary.open(QIODevice::ReadOnly));
  const QByteArray out = summary.readAll();
  QVERIFY2(out.contains("0 written, 1 failed"), out.constData());
}

QTEST_GUILESS_MAIN(TestWindowsFlash)
#include "tst_windows_flash.moc"
