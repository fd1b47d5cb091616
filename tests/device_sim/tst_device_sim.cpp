// The simulated Nemora01 must be a faithful stand-in for the device, so it is checked against the
// real uploader with the updater's own command line. Linux only, like the simulator.
#include <pwd.h>
#include <signal.h>
#include <unistd.h>

#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSet>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <memory>
#include <vector>

#include "serial_access.h"

namespace {

constexpr int kFlashSize = 32 * 1024;
constexpr int kPageSize = 128;
constexpr int kApplicationStart = 0x200;
// Seven full pages and a partly filled last one, which the uploader reads back before writing.
constexpr int kFirmwareSize = 1000;
constexpr int kUploaderTimeoutMs = 60'000;
constexpr int kEventTimeoutMs = 10'000;
// How long a hanging uploader is watched for further output.
constexpr int kHangWatchMs = 3'000;

QByteArray sampleFirmware() {
  QByteArray bytes(kFirmwareSize, '\0');
  for (int i = 0; i < kFirmwareSize; ++i) bytes[i] = char((i * 7 + 3) & 0xff);
  return bytes;
}

QByteArray intelHex(const QByteArray& bytes, int address) {
  QByteArray text;
  for (int offset = 0; offset < bytes.size(); offset += 16) {
    const QByteArray data = bytes.mid(offset, 16);
    const int at = address + offset;
    QByteArray record;
    record.append(char(data.size()));
    record.append(char(at >> 8));
    record.append(char(at & 0xff));
    record.append('\0');
    record.append(data);
    int sum = 0;
    for (char byte : record) sum += quint8(byte);
    record.append(char(-sum & 0xff));
    text += ':' + record.toHex().toUpper() + '\n';
  }
  return text + ":00000001FF\n";
}

// The flash as it must look after the first `pages` pages of the sample were written.
QByteArray expectedImage(int pages) {
  QByteArray image(kFlashSize, char(0xff));
  const QByteArray written = sampleFirmware().left(pages * kPageSize);
  image.replace(kApplicationStart, written.size(), written);
  return image;
}

QByteArray readFile(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void writeFile(const QString& path, const QByteArray& bytes) {
  QFile file(path);
  QVERIFY(file.open(QIODevice::WriteOnly));
  QCOMPARE(file.write(bytes), bytes.size());
}

// The simulator as a child process; it is told to end (and to save its image) when dropped.
class Simulator {
 public:
  // name sets the names of its port's link and its image in dir, for
  // several simulators in one folder.
  Simulator(const QTemporaryDir& dir, const QStringList& extraArguments,
            const QProcessEnvironment& environment = QProcessEnvironment::systemEnvironment(),
            const QString& name = QString())
      : linkPath_(dir.filePath(name.isEmpty() ? QStringLiteral("port") : name)),
        imagePath_(dir.filePath(name.isEmpty() ? QStringLiteral("flash.bin") : name + ".bin")) {
    process_.setProcessEnvironment(environment);
    process_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    QObject::connect(&process_, &QProcess::readyReadStandardOutput,
                     [this] { output_ += process_.readAllStandardOutput(); });
    process_.start(
        NEMORA_SIM_PROGRAM,
        QStringList{"--no-window", "--link", linkPath_, "--image", imagePath_} + extraArguments);
  }
  ~Simulator() { terminate(); }

  // Waits for a report line that starts with `line`.
  bool waitForReport(const QByteArray& line) { return waitForReports(line, 1); }
  // Waits until it has reported `line` count times in all.
  bool waitForReports(const QByteArray& line, int count) {
    return QTest::qWaitFor([&] { return output_.count("nemora_sim: " + line) >= count; },
                           kEventTimeoutMs);
  }
  void signal(int number) { ::kill(pid_t(process_.processId()), number); }
  void terminate() {
    if (process_.state() == QProcess::NotRunning) return;
    process_.terminate();
    process_.waitForFinished(kEventTimeoutMs);
  }
  int exitCode() const { return process_.exitCode(); }
  const QString& linkPath() const { return linkPath_; }
  const QString& imagePath() const { return imagePath_; }
  const QByteArray& output() const { return output_; }

 private:
  QProcess process_;
  QString linkPath_;
  QString imagePath_;
  QByteArray output_;
};

}  // namespace

class DeviceSimTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase();
  void init();
  void uploaderOutcome_data();
  void uploaderOutcome();
  void vanishingDeviceLeavesUploaderHanging();
  void flippedBitShowsOnlyInTheReadBack();
  void portTheUserMayNotOpen();
  void cableTogglesPortLine_data();
  void cableTogglesPortLine();
  void cablesOfManySimulatorsAtOnceKeepEveryPort();

 private:
  // Starts the uploader with the updater's command line in the work folder.
  // The uploader runs as another user when asUser names one.
  std::unique_ptr<QProcess> startUploader(const QString& port, bool preloadShim,
                                          const QStringList& extraArguments = {},
                                          const QStringList& asUser = {});
  // The same uploader, reading the flash back and comparing it with the
  // firmware, as the updater does after a write.
  std::unique_ptr<QProcess> startReadBack(const QString& port);

  QString avrdude_;
  std::unique_ptr<QTemporaryDir> dir_;
};

void DeviceSimTest::initTestCase() {
  avrdude_ = QStandardPaths::findExecutable("avrdude");
  QVERIFY2(!avrdude_.isEmpty(), "avrdude is not installed");
  QVERIFY2(QFile::exists("/etc/avrdude.conf"), "avrdude.conf is missing");
}

void DeviceSimTest::init() {
  dir_ = std::make_unique<QTemporaryDir>();
  QVERIFY(dir_->isValid());
  QVERIFY(QFile::copy("/etc/avrdude.conf", dir_->filePath("avrdude.conf")));
  writeFile(dir_->filePath("firmware.hex"), intelHex(sampleFirmware(), kApplicationStart));
}

std::unique_ptr<QProcess> DeviceSimTest::startUploader(const QString& port, bool preloadShim,
                                                       const QStringList& extraArguments,
                                                       const QStringList& asUser) {
  auto uploader = std::make_unique<QProcess>();
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  if (preloadShim) environment.insert("LD_PRELOAD", NEMORA_MODEM_SHIM);
  uploader->setProcessEnvironment(environment);
  uploader->setWorkingDirectory(dir_->path());
  uploader->setProcessChannelMode(QProcess::MergedChannels);
  const QStringList arguments =
      QStringList{"-Cavrdude.conf", "-v",        "-V",
                  "-patmega3208",   "-carduino", "-P" + port,
                  "-b115200",       "-D",        "-Uflash:w:firmware.hex:i"} +
      extraArguments;
  if (asUser.isEmpty()) {
    uploader->start(avrdude_, arguments);
  } else {
    uploader->start(asUser.first(), asUser.mid(1) + QStringList{avrdude_} + arguments);
  }
  return uploader;
}

std::unique_ptr<QProcess> DeviceSimTest::startReadBack(const QString& port) {
  auto uploader = std::make_unique<QProcess>();
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  environment.insert("LD_PRELOAD", NEMORA_MODEM_SHIM);
  uploader->setProcessEnvironment(environment);
  uploader->setWorkingDirectory(dir_->path());
  uploader->setProcessChannelMode(QProcess::MergedChannels);
  uploader->start(avrdude_, {"-Cavrdude.conf", "-v", "-patmega3208", "-carduino", "-P" + port,
                             "-b115200", "-D", "-Uflash:v:firmware.hex:i"});
  return uploader;
}

void DeviceSimTest::uploaderOutcome_data() {
  QTest::addColumn<QStringList>("simArguments");
  QTest::addColumn<QStringList>("uploaderArguments");
  QTest::addColumn<bool>("preloadShim");
  QTest::addColumn<int>("exitCode");
  QTest::addColumn<QString>("phrase");
  QTest::addColumn<bool>("logWithoutError");
  QTest::addColumn<int>("pagesWritten");

  const int all = (kFirmwareSize + kPageSize - 1) / kPageSize;
  QTest::newRow("healthy") << QStringList{} << QStringList{} << true << 0
                           << "1000 bytes of flash written" << true << all;
  QTest::newRow("paced") << QStringList{"--slow"} << QStringList{} << true << 0
                         << "1000 bytes of flash written" << true << all;
  // Shows that the modem-control line the shim suppresses is real.
  QTest::newRow("without-shim") << QStringList{} << QStringList{} << false << 0
                                << "ser_set_dtr_rts() OS error: ioctl(\"TIOCMGET\")" << false
                                << all;
  QTest::newRow("wrong-sync") << QStringList{"--wrong-sync"} << QStringList{} << true << 1
                              << "protocol expects sync byte 0x14 but got 0x6d" << false << 0;
  // The complaint reaches the log of a write that succeeded.
  QTest::newRow("wrong-sync-on-leave")
      << QStringList{"--wrong-sync-on-leave"} << QStringList{} << true << 0
      << "protocol expects sync byte 0x14 but got 0x6d" << false << all;
  // The uploader reports success by its exit code although the write failed.
  QTest::newRow("fail-after-2") << QStringList{"--fail-after", "2"} << QStringList{} << true << 0
                                << " ***failed;" << false << 2;
  // One sync attempt instead of ten: the same failure in 6 s instead of 56 s.
  QTest::newRow("silent") << QStringList{"--silent"} << QStringList{"-xattempts=1"} << true << 1
                          << "programmer is not responding" << false << 0;
}

void DeviceSimTest::uploaderOutcome() {
  QFETCH(QStringList, simArguments);
  QFETCH(QStringList, uploaderArguments);
  QFETCH(bool, preloadShim);
  QFETCH(int, exitCode);
  QFETCH(QString, phrase);
  QFETCH(bool, logWithoutError);
  QFETCH(int, pagesWritten);

  Simulator simulator(*dir_, simArguments);
  QVERIFY2(simulator.waitForReport("port /dev/pts/"), simulator.output().constData());
  auto uploader = startUploader(simulator.linkPath(), preloadShim, uploaderArguments);
  QVERIFY(uploader->waitForFinished(kUploaderTimeoutMs));
  const QString log = QString::fromLocal8Bit(uploader->readAll());

  QVERIFY2(log.contains(phrase), qPrintable(log.right(2000)));
  QCOMPARE(uploader->exitStatus(), QProcess::NormalExit);
  QCOMPARE(uploader->exitCode(), exitCode);
  if (preloadShim) QVERIFY2(!log.contains("ser_set_dtr_rts"), qPrintable(log.right(2000)));
  QCOMPARE(!log.contains("error"), logWithoutError);

  // The image is saved as soon as the uploader lets go of the port.
  QVERIFY2(simulator.waitForReport("uploader closed the port"), simulator.output().constData());
  QVERIFY2(simulator.waitForReport("image saved " + simulator.imagePath().toUtf8()),
           simulator.output().constData());
  QCOMPARE(readFile(simulator.imagePath()), expectedImage(pagesWritten));
}

void DeviceSimTest::vanishingDeviceLeavesUploaderHanging() {
  const QString portsFile = dir_->filePath("ports");
  Simulator simulator(*dir_, {"--vanish-after", "2", "--ports-file", portsFile, "--plugged"});
  QVERIFY2(simulator.waitForReport("cable plugged in"), simulator.output().constData());
  auto uploader = startUploader(simulator.linkPath(), true);

  QVERIFY2(simulator.waitForReport("device vanished from the bus"), simulator.output().constData());
  QVERIFY2(simulator.waitForReport("cable unplugged"), simulator.output().constData());
  QVERIFY(!QFile::exists(simulator.linkPath()));
  QCOMPARE(readFile(portsFile), QByteArray());

  // The uploader neither ends nor says anything more; it has to be stopped from outside.
  uploader->waitForReadyRead(kEventTimeoutMs / 10);
  const QByteArray before = uploader->readAll();
  QVERIFY(!uploader->waitForFinished(kHangWatchMs));
  QCOMPARE(uploader->state(), QProcess::Running);
  const QByteArray after = uploader->readAll();
  QVERIFY2(after.isEmpty(), after.constData());
  QVERIFY2(before.contains("Writing"), before.constData());
  uploader->kill();
  uploader->waitForFinished(kEventTimeoutMs);

  simulator.terminate();
  QCOMPARE(simulator.exitCode(), 0);
  QCOMPARE(readFile(simulator.imagePath()), expectedImage(2));
}

// Line noise that changes one bit of a page on its way to the controller: the
// bootloader writes what arrived and answers as ever, so the write succeeds
// and only the read-back finds the wrong byte, where the flash holds it.
void DeviceSimTest::flippedBitShowsOnlyInTheReadBack() {
  Simulator simulator(*dir_, {"--flip-bit", "3"});
  QVERIFY2(simulator.waitForReport("port /dev/pts/"), simulator.output().constData());
  auto writer = startUploader(simulator.linkPath(), true);
  QVERIFY(writer->waitForFinished(kUploaderTimeoutMs));
  const QString written = QString::fromLocal8Bit(writer->readAll());
  QCOMPARE(writer->exitCode(), 0);
  QVERIFY2(written.contains("1000 bytes of flash written"), qPrintable(written.right(2000)));
  QVERIFY2(!written.contains("error"), qPrintable(written.right(2000)));
  QVERIFY2(simulator.waitForReports("uploader closed the port", 1), simulator.output().constData());

  auto reader = startReadBack(simulator.linkPath());
  QVERIFY(reader->waitForFinished(kUploaderTimeoutMs));
  const QString read = QString::fromLocal8Bit(reader->readAll());
  QCOMPARE(reader->exitCode(), 1);
  const int at = kApplicationStart + 3 * kPageSize;
  QVERIFY2(read.contains(QStringLiteral("at addr 0x%1 (error)").arg(at, 4, 16, QChar(u'0'))),
           qPrintable(read.right(2000)));
  QVERIFY2(read.contains("avrdude do_op() error: verification mismatch\n"),
           qPrintable(read.right(2000)));

  simulator.terminate();
  QByteArray expected = expectedImage((kFirmwareSize + kPageSize - 1) / kPageSize);
  expected[at] = char(expected[at] ^ 0x04);
  QCOMPARE(readFile(simulator.imagePath()), expected);
}

// A port whose device node the user may not open, as a serial device is for
// a user outside its group: the uploader says so in the words that the wizard
// looks for. Root may open any node, so as root the uploader runs as nobody.
void DeviceSimTest::portTheUserMayNotOpen() {
  QStringList asUser;
  if (::geteuid() == 0) {
    const QString setpriv = QStandardPaths::findExecutable("setpriv");
    const struct passwd* nobody = ::getpwnam("nobody");
    if (setpriv.isEmpty() || !nobody) QSKIP("runs as root, without setpriv or a user nobody");
    asUser = {setpriv, QStringLiteral("--reuid=%1").arg(nobody->pw_uid),
              QStringLiteral("--regid=%1").arg(nobody->pw_gid), "--clear-groups"};
    // The uploader reads its configuration and the firmware from here.
    QVERIFY(QFile::setPermissions(
        dir_->path(), QFile::permissions(dir_->path()) | QFile::ReadOther | QFile::ExeOther));
  }
  Simulator simulator(*dir_, {});
  QVERIFY2(simulator.waitForReport("port /dev/pts/"), simulator.output().constData());
  const QString node = QFileInfo(simulator.linkPath()).symLinkTarget();
  QVERIFY(QFile::setPermissions(node, QFileDevice::Permissions()));

  auto uploader = startUploader(simulator.linkPath(), true, {}, asUser);
  QVERIFY(uploader->waitForFinished(kUploaderTimeoutMs));
  const QString log = QString::fromLocal8Bit(uploader->readAll());
  QCOMPARE(uploader->exitCode(), 1);
  QVERIFY2(log.contains("Permission denied"), qPrintable(log));
  QVERIFY2(nemora::logShowsSerialPortAccessDenied(log), qPrintable(log));
}

void DeviceSimTest::cableTogglesPortLine_data() {
  QTest::addColumn<QByteArray>("initial");  // empty: no file yet
  QTest::addColumn<bool>("viaEnvironment");
  QTest::addColumn<bool>("startPlugged");

  // Another writer's port name need not be UTF-8: "/dev/ttyé" in Latin-1.
  const QByteArray others = "!fail-next-open\n/dev/ttyS0\n\n!delay 5\n/dev/ttyUSB3\n/dev/tty\xe9\n";
  QTest::newRow("no file yet") << QByteArray() << false << false;
  QTest::newRow("directives and other ports") << others << false << false;
  QTest::newRow("file named by environment") << others << true << false;
  QTest::newRow("starts plugged") << others << false << true;
}

void DeviceSimTest::cableTogglesPortLine() {
  QFETCH(QByteArray, initial);
  QFETCH(bool, viaEnvironment);
  QFETCH(bool, startPlugged);

  const QString portsFile = dir_->filePath("ports");
  if (!initial.isEmpty()) writeFile(portsFile, initial);
  QStringList arguments;
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  if (viaEnvironment)
    environment.insert("NEMORA_SIM_PORTS_FILE", portsFile);
  else
    arguments << "--ports-file" << portsFile;
  if (startPlugged) arguments << "--plugged";

  Simulator simulator(*dir_, arguments, environment);
  QVERIFY2(simulator.waitForReport("port /dev/pts/"), simulator.output().constData());
  const QByteArray pluggedIn = initial + simulator.linkPath().toUtf8() + '\n';
  if (startPlugged) {
    QVERIFY2(simulator.waitForReport("cable plugged in"), simulator.output().constData());
    QCOMPARE(readFile(portsFile), pluggedIn);
    simulator.signal(SIGUSR2);
    QVERIFY2(simulator.waitForReport("cable unplugged"), simulator.output().constData());
  }
  QCOMPARE(readFile(portsFile), initial);

  for (int round = 0; round < 2; ++round) {
    simulator.signal(SIGUSR1);
    QTRY_COMPARE_WITH_TIMEOUT(readFile(portsFile), pluggedIn, kEventTimeoutMs);
    simulator.signal(SIGUSR2);
    QTRY_COMPARE_WITH_TIMEOUT(readFile(portsFile), initial, kEventTimeoutMs);
  }

  // Ending the simulator takes the port away and keeps the flash it had.
  simulator.signal(SIGUSR1);
  QTRY_COMPARE_WITH_TIMEOUT(readFile(portsFile), pluggedIn, kEventTimeoutMs);
  simulator.terminate();
  QCOMPARE(simulator.exitCode(), 0);
  QCOMPARE(readFile(portsFile), initial);
  QVERIFY(!QFile::exists(simulator.linkPath()));
  QCOMPARE(readFile(simulator.imagePath()), expectedImage(0));
}

// Several simulators share one ports file and plug and unplug at the same
// moment, as a production line's do: no port goes missing from the file, and
// none that was pulled stays.
void DeviceSimTest::cablesOfManySimulatorsAtOnceKeepEveryPort() {
  constexpr int kSimulators = 8;
  constexpr int kRounds = 5;
  const QString portsFile = dir_->filePath("ports");
  const QByteArray directive = "!record-lookups /dev/null";
  writeFile(portsFile, directive + '\n');
  std::vector<std::unique_ptr<Simulator>> simulators;
  for (int i = 0; i < kSimulators; ++i) {
    simulators.push_back(std::make_unique<Simulator>(*dir_, QStringList{"--ports-file", portsFile},
                                                     QProcessEnvironment::systemEnvironment(),
                                                     QStringLiteral("port%1").arg(i)));
  }
  for (const auto& simulator : simulators) {
    QVERIFY2(simulator->waitForReport("port /dev/pts/"), simulator->output().constData());
  }
  // The lines of the file as a set, the directive among them.
  const auto listed = [&] {
    QByteArrayList lines = readFile(portsFile).split('\n');
    lines.removeAll(QByteArray());
    return QSet<QByteArray>(lines.begin(), lines.end());
  };
  const auto expected = [&](const std::vector<int>& plugged) {
    QSet<QByteArray> lines{directive};
    for (int i : plugged) lines << simulators[i]->linkPath().toUtf8();
    return lines;
  };
  const auto signalAll = [&](const std::vector<int>& which, int number) {
    for (int i : which) simulators[i]->signal(number);
  };
  std::vector<int> all(kSimulators), even, odd;
  for (int i = 0; i < kSimulators; ++i) {
    all[i] = i;
    (i % 2 ? odd : even).push_back(i);
  }

  for (int round = 1; round <= kRounds; ++round) {
    signalAll(all, SIGUSR1);
    for (const auto& simulator : simulators) {
      QVERIFY2(simulator->waitForReports("cable plugged in", round),
               simulator->output().constData());
    }
    QCOMPARE(listed(), expected(all));
    signalAll(even, SIGUSR2);
    for (int i : even) QVERIFY(simulators[i]->waitForReports("cable unplugged", round));
    QCOMPARE(listed(), expected(odd));
    signalAll(odd, SIGUSR2);
    for (int i : odd) QVERIFY(simulators[i]->waitForReports("cable unplugged", round));
    QCOMPARE(listed(), expected({}));
  }
}

QTEST_GUILESS_MAIN(DeviceSimTest)
#include "tst_device_sim.moc"
