// The whole update, end to end: the installed updater, the real avrdude and
// the simulated Nemora01, driven through the real buttons by the walkthrough;
// also with the device's port held by another program, and the window on
// desktops with a window manager and a panel. And one running copy at a
// time: a second copy, and a copy after one that was killed.
#include <fcntl.h>
#include <linux/capability.h>
#include <sys/ioctl.h>
#include <sys/types.h>
#include <unistd.h>

#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QSaveFile>
#include <QScopeGuard>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QWidget>
#include <algorithm>
#include <csignal>
#include <optional>

#include "intel_hex.h"
#include "virtual_desktop.h"
#include "window_map_watch.h"
#include "x11_display.h"

namespace {

const QString kTools = QStringLiteral(NEMORA_TOOLS_DIR);
const QString kInstalled = QStringLiteral(NEMORA_E2E_INSTALL_DIR);
const QString kWalkthrough = kTools + QStringLiteral("/nemora_walkthrough");

const QString kTitle = QStringLiteral("Nemora01 Update App ver.1.0.0");
const QString kNoticeTitle = QStringLiteral("Nemora01 Update Appはすでに起動しています。");

// Keeps a capture of the screen beside the screens tests' own, when the
// test run asks for them.
void keepScreenshot(const QString& capture, const QString& name) {
  const QString kept = qEnvironmentVariable("NEMORA_SCREENSHOT_DIR");
  if (kept.isEmpty() || !QDir().mkpath(kept)) return;
  const QString copy = QDir(kept).filePath(name);
  QFile::remove(copy);
  QFile::copy(capture, copy);
}

// Every file below the folder with a digest of its bytes.
QMap<QString, QByteArray> digests(const QString& folder) {
  QMap<QString, QByteArray> files;
  QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
  while (it.hasNext()) {
    QFile file(it.next());
    if (!file.open(QIODevice::ReadOnly)) continue;
    files.insert(file.fileName(),
                 QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256).toHex());
  }
  return files;
}

// The decrypted firmware and configuration, any entry named *.hex or *.conf,
// that lie below the working folder.
QStringList decryptedFilesIn(const QString& working) {
  QStringList found;
  QDirIterator it(working, {QStringLiteral("*.hex"), QStringLiteral("*.conf")},
                  QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                  QDirIterator::Subdirectories);
  while (it.hasNext()) found << it.next().mid(working.size() + 1);
  found.sort();
  return found;
}

const QStringList kDecryptedFiles = {QStringLiteral("avrdude/Nemora01_V1100.hex"),
                                     QStringLiteral("avrdude/avrdude.conf")};

// A copy of the updater run by the walkthrough in one of its modes, with its
// temporary directory in state; its output is kept as it arrives.
class Copy {
 public:
  Copy(const QTemporaryDir& state, const QStringList& mode, const QString& shots,
       QProcessEnvironment env = QProcessEnvironment::systemEnvironment()) {
    env.insert(QStringLiteral("TMPDIR"), state.filePath(QStringLiteral("tmp")));
    process_.setProcessEnvironment(env);
    process_.setProcessChannelMode(QProcess::MergedChannels);
    QObject::connect(&process_, &QProcess::readyRead,
                     [this] { output_ += QString::fromUtf8(process_.readAll()); });
    process_.start(kWalkthrough, mode + QStringList{kInstalled, state.filePath(shots)});
    if (process_.waitForStarted()) pid_ = process_.processId();
  }
  ~Copy() { end(); }

  // Whether the output, from its character `from` on, comes to say text in
  // time.
  bool says(const QString& text, qsizetype from = 0, int timeoutMs = 30000) {
    return QTest::qWaitFor([&] { return output_.indexOf(text, from) >= 0; }, timeoutMs);
  }
  // Kills the copy, which has no chance to let go of anything.
  void end() {
    if (process_.state() == QProcess::NotRunning) return;
    process_.kill();
    process_.waitForFinished(10000);
  }
  QProcess& process() { return process_; }
  // Also once the copy has ended.
  qint64 pid() const { return pid_; }
  const QString& output() const { return output_; }

 private:
  QProcess process_;
  qint64 pid_ = 0;
  QString output_;
};

// What the updater, the uploader and the simulated device need, with their
// files in the folder state.
QProcessEnvironment environmentIn(const QTemporaryDir& state) {
  QDir(state.path()).mkdir(QStringLiteral("tmp"));
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert(QStringLiteral("NEMORA_SIM_PORTS_FILE"), state.filePath(QStringLiteral("ports")));
  env.insert(QStringLiteral("LIBSERIALPORT_PATH"), kTools + QStringLiteral("/libsimserialport.so"));
  env.insert(QStringLiteral("LD_PRELOAD"), kTools + QStringLiteral("/libnemora_modem_shim.so"));
  env.insert(QStringLiteral("TMPDIR"), state.filePath(QStringLiteral("tmp")));
  // The preloaded shim comes before the sanitizer runtime of our own
  // programs; it only answers modem-control calls.
  env.insert(QStringLiteral("ASAN_OPTIONS"), env.value(QStringLiteral("ASAN_OPTIONS")) +
                                                 QStringLiteral(":verify_asan_link_order=0"));
  return env;
}

// Starts the simulated device, its port linked as state/nemora01; true once
// the port is there.
bool startDevice(QProcess& device, const QProcessEnvironment& env, const QTemporaryDir& state,
                 const QStringList& simulator) {
  device.setProcessEnvironment(env);
  device.setProcessChannelMode(QProcess::MergedChannels);
  device.start(kTools + QStringLiteral("/nemora_sim"),
               QStringList{QStringLiteral("--no-window"), QStringLiteral("--link"),
                           state.filePath(QStringLiteral("nemora01")), QStringLiteral("--image"),
                           state.filePath(QStringLiteral("flash.bin"))} +
                   simulator);
  return device.waitForStarted() &&
         QTest::qWaitFor(
             [&] { return QFileInfo(state.filePath(QStringLiteral("nemora01"))).isSymLink(); },
             10000);
}

// The processes that run the program file at path.
QList<qint64> processesRunning(const QString& path) {
  QList<qint64> found;
  const QString program = QFileInfo(path).canonicalFilePath();
  for (const QString& pid : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
    if (pid.toLongLong() > 0 &&
        QFile::symLinkTarget(QStringLiteral("/proc/%1/exe").arg(pid)) == program) {
      found << pid.toLongLong();
    }
  }
  return found;
}

// Whether the process holds the device file at path open.
bool holds(qint64 pid, const QString& path) {
  const QDir fds(QStringLiteral("/proc/%1/fd").arg(pid));
  for (const QString& fd : fds.entryList(QDir::System)) {
    const QString target = QFile::symLinkTarget(fds.filePath(fd));
    // A terminal whose other side has gone reads as "PATH (deleted)".
    if (target == path || target.startsWith(path + u' ')) return true;
  }
  return false;
}

// Makes every listing of the simulated serial library fail from now on, as
// its state file at path says; the lines there stay.
bool failListings(const QString& path) {
  QFile current(path);
  if (!current.open(QIODevice::ReadOnly)) return false;
  const QByteArray lines = current.readAll();
  current.close();
  QSaveFile file(path);
  return file.open(QIODevice::WriteOnly) &&
         file.write(lines + "!fail-list 5 Input/output error\n") > 0 && file.commit();
}

// Compares the simulated device's flash, which it saved into state, with the
// sample firmware from where the bootloader starts it.
void compareFlashWithFirmware(const QTemporaryDir& state) {
  QVERIFY2(test_support::savedFlashHoldsFirmware(state.path(),
                                                 QStringLiteral(NEMORA_SAMPLE_FIRMWARE)),
           "the device's flash does not hold the sample firmware");
}

// Another program that has a port open for itself alone (TIOCEXCL), as
// serial monitors do: the kernel refuses the port to anyone else without
// CAP_SYS_ADMIN, with EBUSY.
class ExclusiveHold {
 public:
  explicit ExclusiveHold(const QString& port)
      : fd_(::open(QFile::encodeName(port).constData(), O_RDWR | O_NOCTTY | O_NONBLOCK)) {
    if (fd_ >= 0 && ::ioctl(fd_, TIOCEXCL) != 0) release();
  }
  ~ExclusiveHold() { release(); }
  ExclusiveHold(const ExclusiveHold&) = delete;
  ExclusiveHold& operator=(const ExclusiveHold&) = delete;

  bool held() const { return fd_ >= 0; }
  // The program ends. A real port's last close clears the mark, but a
  // pseudo-terminal keeps it while its other side is open, so it is cleared
  // first.
  void release() {
    if (fd_ < 0) return;
    ::ioctl(fd_, TIOCNXCL);
    ::close(fd_);
    fd_ = -1;
  }

 private:
  int fd_;
};

// Whether this process holds the capability in its effective set.
bool holdsCapability(int capability) {
  QFile status(QStringLiteral("/proc/self/status"));
  if (!status.open(QIODevice::ReadOnly)) return false;
  for (const QByteArray& line : status.readAll().split('\n')) {
    if (line.startsWith("CapEff:")) {
      return (line.mid(7).trimmed().toULongLong(nullptr, 16) >> capability) & 1;
    }
  }
  return false;
}

}  // namespace

class EndToEndTest : public QObject {
  Q_OBJECT

 private slots:
  void update_data() {
    QTest::addColumn<QStringList>("simulator");
    QTest::addColumn<QStringList>("driving");  // the walkthrough's options
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("buttons");
    QTest::addColumn<QStringList>("texts");
    QTest::addColumn<QStringList>("logTexts");
    QTest::addColumn<QStringList>("environment");
    // How the log ends; <port> stands for the device's port.
    QTest::addColumn<QString>("logEnd");
    // The write has ended within withinMs of this: "start" (of the uploader)
    // or "vanish" (of the device); empty: whenever.
    QTest::addColumn<QString>("endsAfter");
    QTest::addColumn<int>("withinMs");
    // The line that waits for the device was shown.
    QTest::addColumn<bool>("waits");
    // The message of the read-back after the write was shown.
    QTest::addColumn<bool>("readsBack");

    const QString failure = QStringLiteral("ファームウェアの書き込みに失敗しました");
    const QStringList success = {QStringLiteral("書き込み完了"),
                                 QStringLiteral("ファームウェアの書き込みが正しく終了しました。")};
    // The write's log, closed by its return code, then the read-back's.
    const QStringList successLog = {QStringLiteral("avrdude: Version"),
                                    QStringLiteral("Writing"),
                                    QStringLiteral("30000 bytes of flash written"),
                                    QStringLiteral("\nReturn Code:0\n"),
                                    QStringLiteral("Reading"),
                                    QStringLiteral("30000 bytes of flash verified")};
    const QString codeZero = QStringLiteral("\nReturn Code:0");
    QTest::newRow("success") << QStringList() << QStringList() << 0 << "Next enabled, Back disabled"
                             << success << successLog << QStringList() << codeZero << QString() << 0
                             << false << true;
    // The program carries its Japanese font: a system without any still
    // shows every character.
    QTest::newRow("success without an installed Japanese font")
        << QStringList() << QStringList() << 0 << "Next enabled, Back disabled"
        << QStringList{QStringLiteral("書き込み完了")}
        << QStringList{QStringLiteral("\nReturn Code:0")}
        << QStringList{QStringLiteral("FONTCONFIG_FILE=") +
                       QStringLiteral(NEMORA_E2E_NO_JAPANESE_FONTS)}
        << codeZero << QString() << 0 << false << true;
    QTest::newRow("success with keys only")
        << QStringList() << QStringList{QStringLiteral("--keys")} << 0
        << "Next enabled, Back disabled" << success << successLog << QStringList() << codeZero
        << QString() << 0 << false << true;
    QTest::newRow("old uploader protocol")
        << QStringList{QStringLiteral("--wrong-sync-on-leave")} << QStringList() << 1
        << "Next disabled, Back enabled"
        << QStringList{failure, QStringLiteral("古いavrdudeのバージョンです。戻るボタンを押下しはじ"
                                               "めからやり直してください。")}
        << QStringList{QStringLiteral("protocol expects sync byte 0x14 but got 0x6d"),
                       QStringLiteral("\nReturn Code:0")}
        << QStringList() << codeZero << QString() << 0 << false << false;
    QTest::newRow("write fails part-way")
        << QStringList{QStringLiteral("--fail-after"), QStringLiteral("2")} << QStringList() << 1
        << "Next disabled, Back enabled"
        << QStringList{failure, QStringLiteral("書き込み中にエラーが発生しました。戻るボタンを押下"
                                               "しはじめからやり直してください。")}
        << QStringList{QStringLiteral("***failed;"), QStringLiteral("\nReturn Code:0")}
        << QStringList() << codeZero << QString() << 0 << false << false;
    // One bit of one page changed on its way into the device: the write
    // succeeds as far as the uploader and the bootloader can tell, and the
    // read-back finds the wrong byte. The user is never shown success.
    QTest::newRow("flipped bit in one page")
        << QStringList{QStringLiteral("--flip-bit"), QStringLiteral("3")} << QStringList() << 1
        << "Next disabled, Back enabled"
        << QStringList{failure,
                       QStringLiteral(
                           "書き込んだ内容が一致しませんでした。戻るボタンを押下しはじめか"
                           "らやり直してください。"),
                       QStringLiteral(
                           "Nemora01からUSBケーブルを抜いてから「戻る」を押してください。"
                           "ケーブルは「接続」の画面で差し直します。")}
        << QStringList{QStringLiteral("30000 bytes of flash written"),
                       QStringLiteral("\nReturn Code:0\n"),
                       QStringLiteral("at addr 0x0380 (error)"),
                       QStringLiteral("avrdude do_op() error: verification mismatch")}
        << QStringList() << QStringLiteral("\nReturn Code:1") << QString() << 0 << false << true;
    // A device that never answers: the uploader, which would try for most of
    // a minute, is stopped when it has not begun writing 20 s after its
    // start. Meanwhile the user sees the updater wait for the device
    // whenever the uploader has been quiet for 5 s; it says that it retries
    // about every 5.5 s.
    QTest::newRow("silent device")
        << QStringList{QStringLiteral("--silent")} << QStringList() << 1
        << "Next disabled, Back enabled"
        << QStringList{failure,
                       QStringLiteral("デバイスが応答しません。戻るボタンを押下しはじめから"
                                      "やり直してください。")}
        << QStringList{QStringLiteral("avrdude: Version"),
                       QStringLiteral("programmer is not responding")}
        << QStringList()
        << QStringLiteral("\nNemora01が20秒以内に応答しなかったため書き込みツールを停止しました。")
        << QStringLiteral("start") << 25000 << true << false;
    // The uploader would spin on without a word; the port's going from the
    // list of ports ends the write. A stopped uploader has no return code.
    QTest::newRow("device vanishes")
        << QStringList{QStringLiteral("--vanish-after"), QStringLiteral("2")} << QStringList() << 1
        << "Next disabled, Back enabled"
        << QStringList{failure, QStringLiteral("デバイスとのUSB接続が失われました。戻るボタンを押下"
                                               "しはじめからやり直してください。")}
        << QStringList{QStringLiteral("Writing")} << QStringList()
        << QStringLiteral(
               "\nNemora01のポート（<port>）が見つからなくなったため書き込みツールを停止しました。")
        << QStringLiteral("vanish") << 3000 << false << false;
  }

  void update() {
    QFETCH(QStringList, simulator);
    QFETCH(QStringList, driving);
    QFETCH(int, exitCode);
    QFETCH(QString, buttons);
    QFETCH(QStringList, texts);
    QFETCH(QStringList, logTexts);
    QFETCH(QStringList, environment);
    QFETCH(QString, logEnd);
    QFETCH(QString, endsAfter);
    QFETCH(int, withinMs);
    QFETCH(bool, waits);
    QFETCH(bool, readsBack);

    QTemporaryDir state;
    QProcessEnvironment env = environmentIn(state);
    for (const QString& setting : environment) {
      env.insert(setting.section(u'=', 0, 0), setting.section(u'=', 1));
    }
    QProcess device;
    QVERIFY(startDevice(device, env, state, simulator));

    // When the test sees each event: the clock of one process measures
    // both ends of an interval, whatever the load on the machine.
    QElapsedTimer clock;
    clock.start();
    std::optional<qint64> uploaderStarted, deviceVanished, writeEnded;
    QByteArray deviceOutput, walkOutput;
    connect(&device, &QProcess::readyRead, this, [&] {
      deviceOutput += device.readAll();
      if (!deviceVanished && deviceOutput.contains("device vanished from the bus")) {
        deviceVanished = clock.elapsed();
      }
    });
    QProcess walkthrough;
    walkthrough.setProcessEnvironment(env);
    walkthrough.setProcessChannelMode(QProcess::MergedChannels);
    connect(&walkthrough, &QProcess::readyRead, this, [&] {
      walkOutput += walkthrough.readAll();
      if (!writeEnded && walkOutput.contains("walkthrough: the write took ")) {
        writeEnded = clock.elapsed();
      }
    });
    const QString shots = state.filePath(QStringLiteral("shots"));
    const QString uploader =
        state.filePath(QStringLiteral("tmp/Nemora01FirmwareUpdater/avrdude/avrdude"));
    walkthrough.start(
        kTools + QStringLiteral("/nemora_walkthrough"),
        QStringList{kInstalled, shots, QString::number(device.processId())} + driving);
    QVERIFY(walkthrough.waitForStarted());
    QVERIFY(QTest::qWaitFor(
        [&] {
          if (endsAfter == QLatin1String("start") && !uploaderStarted &&
              QFileInfo::exists(uploader) && !processesRunning(uploader).isEmpty()) {
            uploaderStarted = clock.elapsed();
          }
          return walkthrough.state() == QProcess::NotRunning;
        },
        240000));
    device.terminate();
    QVERIFY(device.waitForFinished(10000));
    walkOutput += walkthrough.readAll();
    const QString output = QString::fromUtf8(walkOutput);

    QVERIFY2(walkthrough.exitCode() == exitCode, qPrintable(output));
    QVERIFY2(output.contains(QStringLiteral("walkthrough: ") + buttons), qPrintable(output));
    // Every step, its buttons included, is within reach on the screen.
    QVERIFY2(output.contains(QStringLiteral("walkthrough: step4 lies inside the work area")),
             qPrintable(output));
    QVERIFY2(!output.contains(QStringLiteral("reaches outside")), qPrintable(output));
    const QString placement = qEnvironmentVariable("NEMORA_E2E_EXPECTED_PLACEMENT");
    if (!placement.isEmpty()) {
      QVERIFY2(output.contains(QStringLiteral("walkthrough: ") + placement), qPrintable(output));
    }
    QVERIFY2(output.contains(
                 QStringLiteral("walkthrough: font IPAexGothic, 0 characters without a glyph")),
             qPrintable(output));
    // Assistive technology meets the updater as a window named by its title.
    QVERIFY2(output.contains(QStringLiteral(
                 "walkthrough: the window is a window named Nemora01 Update App ver.1.0.0")),
             qPrintable(output));
    if (driving.contains(QStringLiteral("--keys"))) {
      QVERIFY2(output.contains(QStringLiteral("walkthrough: keys only")), qPrintable(output));
      QVERIFY2(output.contains(QStringLiteral("walkthrough: Enter with focus on 詳細表示")),
               qPrintable(output));
    }
    for (const QString& text : texts) {
      QVERIFY2(output.contains(QStringLiteral("step4 text: ") + text + u'\n'), qPrintable(text));
    }
    QFile log(QDir(shots).filePath(QStringLiteral("uploader-log.txt")));
    QVERIFY(log.open(QIODevice::ReadOnly));
    const QString logText = QString::fromUtf8(log.readAll());
    for (const QString& text : logTexts) QVERIFY2(logText.contains(text), qPrintable(text));
    const QString port = state.filePath(QStringLiteral("nemora01"));
    QVERIFY2(logText.endsWith(QString(logEnd).replace(QStringLiteral("<port>"), port)),
             qPrintable(logText.right(300)));
    if (!endsAfter.isEmpty()) {
      const std::optional<qint64> from =
          endsAfter == QLatin1String("start") ? uploaderStarted : deviceVanished;
      QVERIFY2(from, qPrintable(QStringLiteral("no ") + endsAfter + QStringLiteral(" was seen")));
      QVERIFY(writeEnded);
      qInfo("the write ended %lld ms after the %s", *writeEnded - *from, qPrintable(endsAfter));
      QVERIFY2(*writeEnded - *from <= withinMs,
               qPrintable(QStringLiteral("the write ended %1 ms after the %2")
                              .arg(*writeEnded - *from)
                              .arg(endsAfter)));
    }
    // The line that waits for the device counts from 5 s of silence on, and
    // is gone once the write has ended.
    QList<int> counts;
    static const QRegularExpression waitingLine(
        QStringLiteral("walkthrough: waiting line: Nemora01の応答を待っています…（(\\d+)秒）\n"));
    for (auto it = waitingLine.globalMatch(output); it.hasNext();) {
      counts << it.next().captured(1).toInt();
    }
    QVERIFY2(!output.contains(QStringLiteral("step4 text: Nemora01の応答を待っています")),
             qPrintable(output));
    QCOMPARE(!counts.isEmpty(), waits);
    QCOMPARE(output.contains(
                 QStringLiteral("walkthrough: verifying line: 書き込んだ内容を確認しています")),
             readsBack);
    for (const int seconds : counts) QVERIFY2(seconds >= 5, qPrintable(output));
    if (waits) {
      QVERIFY2(output.contains(QStringLiteral("walkthrough: waiting line captured, ")),
               qPrintable(output));
      const QString waiting = QDir(shots).filePath(QStringLiteral("step4-waiting.png"));
      QVERIFY(QFileInfo(waiting).size() > 0);
      if (const QString kept = qEnvironmentVariable("NEMORA_SCREENSHOT_DIR"); !kept.isEmpty()) {
        QVERIFY(QDir().mkpath(kept));
        const QString copy = QDir(kept).filePath(QStringLiteral("e2e_waiting_for_the_device.png"));
        QFile::remove(copy);
        QVERIFY(QFile::copy(waiting, copy));
      }
    }
    // Whatever the outcome, the decrypted files went when the uploader ended.
    QCOMPARE(decryptedFilesIn(state.filePath(QStringLiteral("tmp/Nemora01FirmwareUpdater"))),
             QStringList());

    if (exitCode == 0) {
      // Finish ended the walkthrough with 0; the device holds the firmware.
      QVERIFY(output.contains(QStringLiteral("walkthrough: step5 shown")));
      // The copy let go of its lock on the way out.
      QVERIFY(QFileInfo::exists(state.filePath(QStringLiteral("tmp/Nemora01FirmwareUpdater"))));
      QVERIFY(!QFileInfo::exists(
          state.filePath(QStringLiteral("tmp/Nemora01FirmwareUpdater/updater.lock"))));
      compareFlashWithFirmware(state);
    }
  }

  // The updater on a desktop with a window manager, which puts a title bar
  // and borders around the window, and a panel that keeps the bottom strip
  // of the screen: the whole window, its decorations included, lies inside
  // the work area that the panel leaves, moved in first and cut only where
  // still too large; on a screen that has room it is where the updater asks
  // for it, (200, 100)-(1100, 850). 次へ is pressed with the real pointer.
  void windowInsideTheWorkArea_data() {
    QTest::addColumn<QSize>("screen");
    QTest::addColumn<int>("panel");    // the bottom panel's height; none when 0
    QTest::addColumn<QRect>("frame");  // the window as the screen shows it
    QTest::newRow("1280 x 720, 48 px panel") << QSize(1280, 720) << 48 << QRect(200, 0, 900, 672);
    QTest::newRow("1366 x 768, 48 px panel") << QSize(1366, 768) << 48 << QRect(200, 0, 900, 720);
    QTest::newRow("1920 x 1080, no panel") << QSize(1920, 1080) << 0 << QRect(200, 100, 900, 750);
  }

  void windowInsideTheWorkArea() {
    QFETCH(QSize, screen);
    QFETCH(int, panel);
    QFETCH(QRect, frame);
    VirtualDesktop desktop({screen, true, panel});
    QVERIFY2(desktop.failure().isEmpty(), qPrintable(desktop.failure()));
    const QRect workArea(0, 0, screen.width(), screen.height() - panel);
    QCOMPARE(desktop.display().workArea(), workArea);

    QTemporaryDir state;
    QVERIFY(QDir(state.path()).mkdir(QStringLiteral("tmp")));
    Copy updater(state,
                 {QStringLiteral("--stay-at"), QStringLiteral("1"), QStringLiteral("--pointer")},
                 QStringLiteral("shots"), desktop.environment());
    // The real pointer's click on 次へ at step 0 led to step 1.
    QVERIFY2(updater.says(QStringLiteral("walkthrough: staying at step1")),
             qPrintable(updater.output()));
    const std::optional<unsigned long> window = desktop.display().findWindow(kTitle, updater.pid());
    QVERIFY(window);
    const QRect drawn = desktop.display().outerFrame(*window);
    const QString capture = state.filePath(QStringLiteral("screen.png"));
    QVERIFY(desktop.screenshot(capture));
    keepScreenshot(capture, QStringLiteral("e2e_window_%1x%2_panel_%3.png")
                                .arg(screen.width())
                                .arg(screen.height())
                                .arg(panel));
    QCOMPARE(drawn, frame);
    // The window manager did frame it: the window's own area lies below a
    // title bar.
    QVERIFY(desktop.display().geometry(*window).top() > drawn.top());
  }

  // The device's port held by another program, as by a serial monitor that
  // is still open: the write fails and its failure view says to close that
  // program. Once it has let go, Back and a new pass write the firmware.
  void portHeldByAnotherProgram() {
    QTemporaryDir state;
    const QProcessEnvironment env = environmentIn(state);
    QProcess device;
    QVERIFY(startDevice(device, env, state, {}));
    ExclusiveHold monitor(state.filePath(QStringLiteral("nemora01")));
    QVERIFY(monitor.held());

    QProcess walkthrough;
    walkthrough.setProcessEnvironment(env);
    walkthrough.setProcessChannelMode(QProcess::MergedChannels);
    QString output;
    connect(&walkthrough, &QProcess::readyRead, this,
            [&] { output += QString::fromUtf8(walkthrough.readAll()); });
    const QString shots = state.filePath(QStringLiteral("shots"));
    const QStringList arguments{QStringLiteral("--retry"), kInstalled, shots,
                                QString::number(device.processId())};
    // A user's updater runs without CAP_SYS_ADMIN, which would open the port
    // anyway; as root the test drops it for the updater and its uploader.
    if (holdsCapability(CAP_SYS_ADMIN)) {
      const QString setpriv = QStandardPaths::findExecutable(QStringLiteral("setpriv"));
      QVERIFY2(!setpriv.isEmpty(), "setpriv (util-linux) is needed to drop CAP_SYS_ADMIN");
      walkthrough.start(setpriv,
                        QStringList{QStringLiteral("--bounding-set"), QStringLiteral("-sys_admin"),
                                    QStringLiteral("--"), kWalkthrough} +
                            arguments);
    } else {
      walkthrough.start(kWalkthrough, arguments);
    }
    QTRY_VERIFY2_WITH_TIMEOUT(
        output.contains(QStringLiteral("walkthrough: the first write failed")), qPrintable(output),
        120000);
    monitor.release();
    walkthrough.write("\n");
    QVERIFY2(walkthrough.waitForFinished(240000), qPrintable(output));
    device.terminate();
    QVERIFY(device.waitForFinished(10000));
    output += QString::fromUtf8(walkthrough.readAll());
    QVERIFY2(walkthrough.exitStatus() == QProcess::NormalExit && walkthrough.exitCode() == 0,
             qPrintable(output));

    const QString busy = QStringLiteral(
        "ポートが別のアプリで使用中です。そのアプリを終了してから、もう一度お試しください。");
    const qsizetype again = output.indexOf(QStringLiteral("walkthrough: trying again"));
    QVERIFY2(again > 0, qPrintable(output));
    const QString firstPass = output.left(again);
    const QString secondPass = output.mid(again);
    QVERIFY2(firstPass.contains(QStringLiteral("walkthrough: Next disabled, Back enabled")),
             qPrintable(firstPass));
    for (const QString& text : {QStringLiteral("書き込み失敗"),
                                QStringLiteral("ファームウェアの書き込みに失敗しました。"), busy}) {
      QVERIFY2(firstPass.contains(QStringLiteral("step4 text: ") + text + u'\n'),
               qPrintable(firstPass));
    }
    // avrdude itself said why, and the user sees it in the details.
    const QDir firstShots(QDir(shots).filePath(QStringLiteral("first-write")));
    QFile firstLog(firstShots.filePath(QStringLiteral("uploader-log.txt")));
    QVERIFY(firstLog.open(QIODevice::ReadOnly));
    const QString firstLogText = QString::fromUtf8(firstLog.readAll());
    QVERIFY2(firstLogText.contains(QStringLiteral(": Device or resource busy\n")),
             qPrintable(firstLogText));
    QVERIFY2(firstLogText.endsWith(QStringLiteral("\nReturn Code:1")), qPrintable(firstLogText));
    const QString failureView = firstShots.filePath(QStringLiteral("step4.png"));
    QVERIFY(QFileInfo(failureView).size() > 0);
    if (const QString kept = qEnvironmentVariable("NEMORA_SCREENSHOT_DIR"); !kept.isEmpty()) {
      QVERIFY(QDir().mkpath(kept));
      const QString copy =
          QDir(kept).filePath(QStringLiteral("e2e_port_held_by_another_program.png"));
      QFile::remove(copy);
      QVERIFY(QFile::copy(failureView, copy));
    }

    QVERIFY2(secondPass.contains(QStringLiteral("walkthrough: Next enabled, Back disabled")),
             qPrintable(secondPass));
    QVERIFY2(secondPass.contains(QStringLiteral("walkthrough: step5 shown")),
             qPrintable(secondPass));
    QVERIFY(!secondPass.contains(busy));
    compareFlashWithFirmware(state);
  }

  // A logout, a shutdown or a kill of the updater while it writes to a
  // device that has vanished: the uploader, which would otherwise spin
  // forever with the port open, goes with it. The decrypted files go with a
  // signal that ends the updater as a close does; after a kill, with the
  // next start. The serial library fails from the write on, so that the
  // updater cannot tell from the list of ports that the device has gone and
  // stop the uploader itself.
  void stoppedDuringAVanishedWrite_data() {
    QTest::addColumn<int>("signal");
    QTest::newRow("SIGTERM") << int(SIGTERM);
    QTest::newRow("SIGKILL") << int(SIGKILL);
  }

  void stoppedDuringAVanishedWrite() {
    QFETCH(int, signal);

    QTemporaryDir state;
    const QProcessEnvironment env = environmentIn(state);
    QProcess device;
    QVERIFY(
        startDevice(device, env, state, {QStringLiteral("--vanish-after"), QStringLiteral("2")}));
    const QString port = QFileInfo(state.filePath(QStringLiteral("nemora01"))).symLinkTarget();
    QByteArray deviceOutput;
    connect(&device, &QProcess::readyRead, this, [&] { deviceOutput += device.readAll(); });

    QProcess updater;
    updater.setProcessEnvironment(env);
    updater.setProcessChannelMode(QProcess::MergedChannels);
    QByteArray updaterOutput;
    connect(&updater, &QProcess::readyRead, this, [&] { updaterOutput += updater.readAll(); });
    updater.start(kTools + QStringLiteral("/nemora_walkthrough"),
                  {QStringLiteral("--stop-at-write"), kInstalled,
                   state.filePath(QStringLiteral("shots")), QString::number(device.processId())});
    QVERIFY(updater.waitForStarted());
    // The device has been detected, and Next starts the write: the uploader
    // takes over a second to reach the page at which the device vanishes.
    QTRY_VERIFY_WITH_TIMEOUT(updaterOutput.contains("walkthrough: step3 shown"), 60000);
    QVERIFY(failListings(state.filePath(QStringLiteral("ports"))));
    QTRY_VERIFY_WITH_TIMEOUT(deviceOutput.contains("device vanished from the bus"), 60000);
    const QString uploader =
        state.filePath(QStringLiteral("tmp/Nemora01FirmwareUpdater/avrdude/avrdude"));
    // An uploader that the test finds left over must not spin on after it.
    const auto leftOver = qScopeGuard([&uploader] {
      for (const qint64 pid : processesRunning(uploader)) ::kill(static_cast<pid_t>(pid), SIGKILL);
    });
    const QList<qint64> running = processesRunning(uploader);
    QCOMPARE(running.size(), 1);
    QVERIFY(holds(running.first(), port));
    QCOMPARE(updater.state(), QProcess::Running);
    const QString working = state.filePath(QStringLiteral("tmp/Nemora01FirmwareUpdater"));
    QCOMPARE(decryptedFilesIn(working), kDecryptedFiles);

    QVERIFY(::kill(static_cast<pid_t>(updater.processId()), signal) == 0);
    QVERIFY(updater.waitForFinished(30000));
    updaterOutput += updater.readAll();
    const QString output = QString::fromUtf8(updaterOutput);
    if (signal == SIGKILL) {
      QCOMPARE(updater.exitStatus(), QProcess::CrashExit);
    } else {
      QVERIFY2(updater.exitStatus() == QProcess::NormalExit && updater.exitCode() == 0,
               qPrintable(output));
    }
    QTest::qWait(2000);
    QCOMPARE(processesRunning(uploader), QList<qint64>());
    QVERIFY(!holds(running.first(), port));

    device.terminate();
    QVERIFY(device.waitForFinished(10000));

    if (signal != SIGKILL) {
      QCOMPARE(decryptedFilesIn(working), QStringList());
      return;
    }
    // The killed copy had no chance to remove them; the next copy does,
    // before it shows its first step.
    QCOMPARE(decryptedFilesIn(working), kDecryptedFiles);
    Copy next(state, {QStringLiteral("--stay-at"), QStringLiteral("0")}, QStringLiteral("next"));
    QVERIFY2(next.says(QStringLiteral("walkthrough: staying at step0")), qPrintable(next.output()));
    QCOMPARE(decryptedFilesIn(working), QStringList());
  }

  // A second copy in the first copy's temporary directory: it puts its
  // notice on the screen and nothing else, changes none of the first copy's
  // files, and its OK brings the first copy's window back to the front, over
  // another program's window that covered it.
  void secondCopyLeavesTheFirstAlone_data() {
    QTest::addColumn<bool>("windowManager");  // openbox manages the display
    QTest::addColumn<bool>("minimised");      // the first copy's window is minimised
    QTest::newRow("no window manager, the first copy covered") << false << false;
    QTest::newRow("openbox, the first copy covered and minimised") << true << true;
  }

  void secondCopyLeavesTheFirstAlone() {
    QFETCH(bool, windowManager);
    QFETCH(bool, minimised);
    std::unique_ptr<WindowManager> manager;
    if (windowManager) {
      manager = std::make_unique<WindowManager>();
      QVERIFY2(manager->failure().isEmpty(), qPrintable(manager->failure()));
    }
    const X11Display display;
    QVERIFY(display.isOpen());

    QTemporaryDir state;
    QVERIFY(QDir(state.path()).mkdir(QStringLiteral("tmp")));
    const QString working = state.filePath(QStringLiteral("tmp/Nemora01FirmwareUpdater"));
    // At step 1 the first copy has staged its uploader and payloads.
    Copy first(state, {QStringLiteral("--stay-at"), QStringLiteral("1")}, QStringLiteral("first"));
    QVERIFY2(first.says(QStringLiteral("walkthrough: staying at step1")),
             qPrintable(first.output()));
    const QStringList staged{QStringLiteral("/avrdude/avrdude"),
                             QStringLiteral("/avrdude/Nemora01_V1100.enc"),
                             QStringLiteral("/avrdude/avrdude.enc")};
    QTRY_VERIFY_WITH_TIMEOUT(
        std::all_of(staged.begin(), staged.end(),
                    [&](const QString& name) { return QFileInfo::exists(working + name); }),
        20000);
    QTest::qWait(500);  // the last file's bytes
    // The decrypted files, as they lie during the first copy's write: the
    // second copy must leave them too.
    for (const QString& name : kDecryptedFiles) {
      QFile file(working + u'/' + name);
      QVERIFY(file.open(QIODevice::WriteOnly) && file.write("being written") > 0);
    }
    const QMap<QString, QByteArray> before = digests(working);
    QVERIFY(before.contains(working + QStringLiteral("/updater.lock")));

    // Another program's window over the first copy's, as a user's desktop
    // has them.
    const std::optional<unsigned long> firstWindow = display.findWindow(kTitle, first.pid());
    QVERIFY(firstWindow);
    QWidget cover;
    cover.setGeometry(150, 50, 1000, 850);
    cover.show();
    QVERIFY(QTest::qWaitForWindowExposed(&cover));
    const auto above = [&] {
      const QList<unsigned long> order = display.stackingOrder();
      const qsizetype coverAt = order.indexOf(static_cast<unsigned long>(cover.winId()));
      return coverAt >= 0 && order.indexOf(*firstWindow) > coverAt;
    };
    QTRY_VERIFY(!above());
    if (minimised) {
      display.minimise(*firstWindow);
      QTRY_VERIFY(display.isMinimised(*firstWindow));
    }

    WindowMapWatch watch;
    QVERIFY(watch.watching());
    // OK is pressed with the real pointer: where another window covered the
    // notice, the click would not reach it.
    Copy second(state, {QStringLiteral("--notice"), QStringLiteral("--pointer")},
                QStringLiteral("second"));
    QVERIFY(second.process().waitForFinished(60000));
    QVERIFY2(
        second.process().exitStatus() == QProcess::NormalExit && second.process().exitCode() == 0,
        qPrintable(second.output()));
    for (const QString& text :
         {kNoticeTitle, QStringLiteral("起動中のウィンドウで操作を続けてください。"),
          QStringLiteral("OK")}) {
      QVERIFY2(second.output().contains(QStringLiteral("notice text: ") + text + u'\n'),
               qPrintable(second.output()));
    }
    QVERIFY2(second.output().contains(QStringLiteral("walkthrough: the notice has the keys")),
             qPrintable(second.output()));
    QVERIFY(!second.output().contains(QStringLiteral("step0 shown")));
    // The notice was the only window of the second copy on the screen, at
    // any moment: no empty window behind it.
    QStringList shown;
    for (const WindowMapWatch::Mapped& window : watch.stop()) {
      if (window.pid == second.pid()) shown << window.title;
    }
    QVERIFY2(shown == QStringList{kNoticeTitle}, qPrintable(shown.join(QStringLiteral(" | "))));
    keepScreenshot(
        state.filePath(QStringLiteral("second/notice-screen.png")),
        QStringLiteral("e2e_second_copy_notice_%1.png")
            .arg(windowManager ? QStringLiteral("openbox") : QStringLiteral("no_window_manager")));

    QCOMPARE(digests(working), before);
    QCOMPARE(first.process().state(), QProcess::Running);
    // OK brought the first copy's window back and forward, over the other
    // program's.
    QTRY_VERIFY(above());
    QVERIFY(display.isViewable(*firstWindow));
    QVERIFY(!display.isMinimised(*firstWindow));
  }

  void killedCopyDoesNotBlockTheNext() {
    QTemporaryDir state;
    QVERIFY(QDir(state.path()).mkdir(QStringLiteral("tmp")));
    const QString lock = state.filePath(QStringLiteral("tmp/Nemora01FirmwareUpdater/updater.lock"));
    {
      Copy killed(state, {QStringLiteral("--stay-at"), QStringLiteral("0")},
                  QStringLiteral("killed"));
      QVERIFY2(killed.says(QStringLiteral("walkthrough: staying at step0")),
               qPrintable(killed.output()));
      killed.end();
      QCOMPARE(killed.process().exitStatus(), QProcess::CrashExit);
    }
    QVERIFY(QFileInfo::exists(lock));

    Copy next(state, {QStringLiteral("--stay-at"), QStringLiteral("1")}, QStringLiteral("next"));
    QVERIFY2(next.says(QStringLiteral("walkthrough: staying at step1")), qPrintable(next.output()));
    QVERIFY(!next.output().contains(QStringLiteral("notice")));
  }
};

QTEST_MAIN(EndToEndTest)
#include "tst_e2e.moc"
