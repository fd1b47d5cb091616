// The whole update with the Windows updater under Wine: the delivered
// folder as the zip carries it, its own serialport.dll, the Windows avrdude
// and the simulated Nemora01, whose pseudo-terminal Wine reaches as COM5.
// The cable is plugged in as Windows' serial driver shows it: the port's
// name appears under SERIALCOMM in the registry. The wizard is driven with
// real mouse clicks on its buttons, found on the screen by their colour.
#include <pwd.h>
#include <unistd.h>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>
#include <csignal>
#include <functional>
#include <optional>

#include "intel_hex.h"
#include "window_map_watch.h"
#include "wine_harness.h"

namespace {

const QString kBundle = QStringLiteral(NEMORA_WINDOWS_BUNDLE);
const QString kNativeTools = QStringLiteral(NEMORA_TOOLS_DIR);
const QColor kTeal(0x37, 0x7A, 0x8A);
constexpr int kPatienceMs = 120000;

// The primary colour, also under the light overlay that a focused, hovered
// or pressed button gets (white at up to 40/255).
bool isTeal(QRgb pixel) {
  const QColor colour(pixel);
  const double lift = double(colour.red() - kTeal.red()) / (255 - kTeal.red());
  if (lift < -0.05 || lift > 0.2) return false;
  const auto near = [lift](int value, int base) {
    return std::abs(value - (base + (255 - base) * lift)) <= 12;
  };
  return near(colour.green(), kTeal.green()) && near(colour.blue(), kTeal.blue());
}

// A connected area of teal pixels.
struct Blob {
  QRect box;
  int pixels = 0;
  double fill() const { return double(pixels) / (box.width() * box.height()); }
};

QList<Blob> tealBlobs(const QImage& image, const QRect& area, int minHeight = 20) {
  QList<Blob> blobs;
  QVector<bool> seen(image.width() * image.height(), false);
  const QRect bounds = area.intersected(image.rect());
  for (int y = bounds.top(); y <= bounds.bottom(); ++y) {
    for (int x = bounds.left(); x <= bounds.right(); ++x) {
      if (seen[y * image.width() + x] || !isTeal(image.pixel(x, y))) continue;
      Blob blob;
      QList<QPoint> stack{QPoint(x, y)};
      seen[y * image.width() + x] = true;
      while (!stack.isEmpty()) {
        const QPoint p = stack.takeLast();
        blob.box =
            blob.box.isNull() ? QRect(p, QSize(1, 1)) : blob.box.united(QRect(p, QSize(1, 1)));
        ++blob.pixels;
        for (const QPoint d : {QPoint(1, 0), QPoint(-1, 0), QPoint(0, 1), QPoint(0, -1)}) {
          const QPoint q = p + d;
          if (!bounds.contains(q) || seen[q.y() * image.width() + q.x()]) continue;
          if (!isTeal(image.pixel(q))) continue;
          seen[q.y() * image.width() + q.x()] = true;
          stack.append(q);
        }
      }
      if (blob.box.width() >= 30 && blob.box.height() >= minHeight) blobs.append(blob);
    }
  }
  return blobs;
}

// What the button row shows: the enabled filled button (Next or Finish),
// and whether the outlined Back button is enabled. Disabled buttons are grey.
struct ButtonRow {
  std::optional<QPoint> filled;
  // Where the enabled 戻る is.
  std::optional<QPoint> back;
};

// The buttons sit in the lower part of the window, below every picture; on
// the last step, Finish follows the text, in the lower half.
ButtonRow buttonRow(const QImage& screen, const QRect& window, int lowerPart = 3) {
  const QRect lower(window.left(), window.top() + window.height() * (lowerPart - 1) / lowerPart,
                    window.width(), window.height() / lowerPart);
  ButtonRow row;
  int rightmost = -1;
  for (const Blob& blob : tealBlobs(screen, lower)) {
    if (blob.fill() > 0.5 && blob.box.center().x() > rightmost) {
      rightmost = blob.box.center().x();
      row.filled = blob.box.center();
    } else if (blob.fill() < 0.45) {
      row.back = blob.box.center();
    }
  }
  return row;
}

QImage grabScreen() {
  QProcess import;
  import.start(QStringLiteral("import"), {"-window", "root", "png:-"});
  if (!import.waitForFinished(30000)) return {};
  return QImage::fromData(import.readAllStandardOutput(), "PNG");
}

// The visible X window with this exact title, as Wine shows a window; empty
// when there is none.
QString visibleWindowTitled(const QString& title) {
  QProcess search;
  search.start("xdotool", {"search", "--onlyvisible", "--name",
                           u'^' + QRegularExpression::escape(title) + u'$'});
  search.waitForFinished(10000);
  return QString::fromUtf8(search.readAllStandardOutput()).section(u'\n', 0, 0).trimmed();
}

// Polls a condition that takes a while to check (a screenshot, a Wine
// program) until it holds or ms of real time have passed.
bool eventually(const std::function<bool()>& condition, int ms) {
  QElapsedTimer clock;
  clock.start();
  while (!condition()) {
    if (clock.hasExpired(ms)) return false;
    QTest::qWait(200);
  }
  return true;
}

// Clicks at point, then rests the pointer on the window's empty header: a
// hovered button is lighter and would no longer be found by its colour, and
// a pointer that leaves the window does not always end the hover under Wine.
bool clickAt(const QPoint& point, const QRect& window) {
  const QPoint rest = window.topLeft() + QPoint(window.width() / 2, window.height() / 12);
  return QProcess::execute("xdotool",
                           {"mousemove", "--sync", QString::number(point.x()),
                            QString::number(point.y()), "click", "1", "mousemove", "--sync",
                            QString::number(rest.x()), QString::number(rest.y())}) == 0;
}

// A Japanese user's Windows: the ANSI code page 932, and a profile folder,
// so also a temporary folder, whose name has Japanese characters and a space.
const QString kJapaneseUser = QStringLiteral("鈴木 一郎");
const QString kJapaneseTemp =
    QStringLiteral("C:\\users\\") + kJapaneseUser + QStringLiteral("\\AppData\\Local\\Temp");

// Sets the user's TEMP and TMP (TMP is looked at first) to folder, or back to
// Wine's own when folder is empty. Programs take them from the registry when
// the Wine server starts, so the server is started anew.
bool setTemporaryFolder(const QString& folder) {
  const QString key = QStringLiteral("HKCU\\Environment");
  for (const char* name : {"TEMP", "TMP"}) {
    const bool changed =
        folder.isEmpty()
            ? wine::reg({"delete", key, "/v", name, "/f"})
            : wine::reg({"add", key, "/v", name, "/t", "REG_EXPAND_SZ", "/d", folder, "/f"});
    if (!changed && !folder.isEmpty()) return false;
  }
  if (QProcess::execute(QStringLiteral("wineserver"), {"-k"}) < 0) return false;
  // A server that stays up, as the test run's prefix keeps one: a server
  // that starts anew also lists the serial ports anew.
  QProcess server;
  server.setProgram(QStringLiteral("wineserver"));
  server.setArguments({"-p"});
  server.setStandardOutputFile(QProcess::nullDevice());
  server.setStandardErrorFile(QProcess::nullDevice());
  return server.startDetached();
}

// Shows the write step's log box as a user does and returns where it is, or
// nothing. A click on the window's empty header gives it the keys; after the
// write, Next has the focus and Back is disabled: one step back is the
// details switch, which shows the log box, the next control. The screen with
// the box is saved in shots.
std::optional<QPoint> showLogBox(const QRect& window, const QString& shots) {
  const QPoint header = window.topLeft() + QPoint(window.width() / 2, window.height() / 12);
  QProcess::execute("xdotool", {"mousemove", "--sync", QString::number(header.x()),
                                QString::number(header.y()), "click", "1"});
  QProcess::execute("xdotool", {"key", "--delay", "300", "shift+Tab", "space", "Tab"});
  // The focused box's outline: its rounded corners are blended, so its
  // straight top and bottom edges are what is found, the only long teal lines.
  QRect box;
  QImage screen;
  eventually(
      [&] {
        box = QRect();
        screen = grabScreen();
        for (const Blob& blob : tealBlobs(screen, window, 1)) {
          if (blob.box.width() > window.width() / 2) box = box.united(blob.box);
        }
        return box.height() > 50;
      },
      15000);
  screen.copy(window).save(shots + "/step4-details.png");
  if (box.height() <= 50) return std::nullopt;
  return box.center();
}

// A right click in the log box at box opens its menu: すべてコピー, then
// ファイルに保存…. The screen with the menu is saved in shots as name.
void openLogMenu(const QPoint& box, const QRect& window, const QString& shots,
                 const QString& name) {
  QProcess::execute("xdotool", {"mousemove", "--sync", QString::number(box.x()),
                                QString::number(box.y()), "click", "3"});
  QTest::qWait(1000);
  grabScreen().copy(window).save(shots + "/" + name + ".png");
}

// Copies the write step's log from its menu and returns what another program
// pastes.
QString copiedLog(const QPoint& box, const QRect& window, const QString& shots) {
  openLogMenu(box, window, shots, QStringLiteral("step4-log-menu"));
  QProcess::execute("xdotool", {"key", "--delay", "300", "Down", "Return"});
  QTest::qWait(1000);
  wine::Session probe(QStringLiteral("update_clipboard"));
  return QString::fromUtf8(probe.run(QStringLiteral("window_probe.exe"), {"clipboard"}).output);
}

// The Documents folder of the Windows profile. Wine links it to the Unix home
// folder when that has no Documents folder of its own; a Windows profile has
// a folder of its own there, and so does this one once it has been called.
QString profileDocuments() {
  const passwd* user = getpwuid(getuid());
  const QString documents = qEnvironmentVariable("WINEPREFIX") + "/drive_c/users/" +
                            QString::fromLocal8Bit(user ? user->pw_name : "") + "/Documents";
  if (QFileInfo(documents).isSymLink()) QFile::remove(documents);
  QDir().mkpath(documents);
  return documents;
}

// Saves the write step's log from its menu, accepting the folder and name that
// the file dialog proposes, and returns the saved file's path below documents,
// or nothing. The dialog is saved in shots.
QString savedLog(const QPoint& box, const QRect& window, const QString& shots,
                 const QString& documents) {
  openLogMenu(box, window, shots, QStringLiteral("step4-log-menu-save"));
  QProcess::execute("xdotool", {"key", "--delay", "300", "Down", "Down", "Return"});
  QTest::qWait(2000);
  grabScreen().save(shots + "/step4-save-dialog.png");
  // The file name has the focus: Return presses 保存.
  QProcess::execute("xdotool", {"key", "Return"});
  QString saved;
  eventually(
      [&] {
        const QStringList files =
            QDir(documents).entryList({QStringLiteral("nemora01-update-log-*.txt")}, QDir::Files);
        if (!files.isEmpty()) saved = QDir(documents).filePath(files.first());
        return !saved.isEmpty();
      },
      15000);
  return saved;
}

// Where Windows lists the serial ports that are present, by their COM names.
const QString kSerialComm = QStringLiteral("HKLM\\HARDWARE\\DEVICEMAP\\SERIALCOMM");
const QString kDeviceValue = QStringLiteral("\\Device\\Serial4");

// What Windows' serial driver does when the device's USB serial port
// arrives (true) or goes away (false).
bool listDevicePort(bool present) {
  if (present) {
    return wine::reg({"add", kSerialComm, "/v", kDeviceValue, "/t", "REG_SZ", "/d", "COM5", "/f"});
  }
  wine::reg({"delete", kSerialComm, "/v", kDeviceValue, "/f"});
  return true;
}

// A USB device as Windows' device tree holds it: what Device Manager and
// SetupAPI list. The device's USB serial bridge, without a driver unless a
// service is named; its class is that of "Other devices".
const QString kUsbDeviceKey =
    QStringLiteral("HKLM\\SYSTEM\\CurrentControlSet\\Enum\\USB\\VID_2341&PID_0058");
const QString kUsbInstance = QStringLiteral("USB\\VID_2341&PID_0058\\NEMORA01");
bool plantUsbDevice(const QString& service) {
  const QString key = kUsbDeviceKey + QStringLiteral("\\NEMORA01");
  if (!wine::reg({"add", key, "/v", "ClassGUID", "/t", "REG_SZ", "/d",
                  "{4d36e97e-e325-11ce-bfc1-08002be10318}", "/f"})) {
    return false;
  }
  return service.isEmpty() ||
         wine::reg({"add", key, "/v", "Service", "/t", "REG_SZ", "/d", service, "/f"});
}
void removeUsbDevice() { wine::reg({"delete", kUsbDeviceKey, "/f"}); }

// A USB serial port whose driver enters it in the Ports class, which Device
// Manager lists, and not under SERIALCOMM (as some CP210x drivers do).
const QString kPortsDeviceKey =
    QStringLiteral("HKLM\\SYSTEM\\CurrentControlSet\\Enum\\USB\\VID_1A86&PID_7523");
bool plantPortsDevice() {
  const QString key = kPortsDeviceKey + QStringLiteral("\\0001");
  return wine::reg({"add", key, "/v", "ClassGUID", "/t", "REG_SZ", "/d",
                    "{4d36e978-e325-11ce-bfc1-08002be10318}", "/f"}) &&
         wine::reg({"add", key, "/v", "Service", "/t", "REG_SZ", "/d", "CH341SER_A64", "/f"}) &&
         wine::reg({"add", key + QStringLiteral("\\Device Parameters"), "/v", "PortName", "/t",
                    "REG_SZ", "/d", "COM5", "/f"});
}

// Windows Security's Controlled Folder Access, as its switch sets it.
const QString kControlledFolderAccess = QStringLiteral(
    "HKLM\\SOFTWARE\\Microsoft\\Windows Defender\\Windows Defender Exploit Guard\\"
    "Controlled Folder Access");
bool setControlledFolderAccess(bool on) {
  if (!on) {
    wine::reg({"delete", kControlledFolderAccess, "/f", "/reg:64"});
    return true;
  }
  return wine::reg({"add", kControlledFolderAccess, "/v", "EnableControlledFolderAccess", "/t",
                    "REG_DWORD", "/d", "1", "/f", "/reg:64"});
}

// Makes folder refuse new files, also to root, whom Wine runs as in CI: the
// file system's immutable flag. Wine reports the refusal as access denied,
// as Windows does when Controlled Folder Access blocks a write.
bool setImmutable(const QString& folder, bool immutable) {
  return QProcess::execute(QStringLiteral("chattr"),
                           {immutable ? QStringLiteral("+i") : QStringLiteral("-i"), folder}) == 0;
}

// The staged uploader on this machine, once staging has said where it is.
QString stagedUploader(const QString& output) {
  const QString folder =
      wine::stagedWorkingFolder(output, QStringLiteral("Nemora01FirmwareUpdater"));
  return folder.isEmpty() ? QString() : folder + QStringLiteral("/avrdude/avrdude.exe");
}

bool uploaderRunning() {
  return QProcess::execute(QStringLiteral("pgrep"), {"-f", "avrdude\\.exe"}) == 0;
}

}  // namespace

class TestWindowsUpdate : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase();
  void cleanup();
  void geometry_data();
  void geometry();
  void update_data();
  void update();
  void secondCopy();
  void detectionWithoutNewPort_data();
  void detectionWithoutNewPort();
  void desk_data();
  void desk();

 private:
  // Starts the delivered updater under Wine with env (less the sanitizer
  // settings of this test) and waits for its window. Its errors go to the
  // test's, or are kept for the test with QProcess::SeparateChannels.
  void startUpdater(QProcessEnvironment env,
                    QProcess::ProcessChannelMode channels = QProcess::ForwardedErrorChannel);
  // The host window's screen rectangle, from window_probe.exe.
  std::optional<QRect> hostWindow() const;
  // Clicks the enabled filled button and waits until the updater prints
  // expected; saves a screenshot of what was clicked away.
  // Records where it clicked in nextClicks_, by shotName.
  void clickNext(const QString& expected, const QString& shotName);
  // Starts the simulated Nemora01 (unplugged) with these extra arguments.
  void startDevice(const QStringList& simulator);
  // Steps 0 to 2 up to the detected device; the cable goes in on step 2,
  // its port listed under SERIALCOMM or, portInDeviceManagerOnly, as a
  // Ports-class device alone. The shots' names begin with pass.
  void walkToDetected(const QString& pass, bool portInDeviceManagerOnly = false);
  // On through step 3 to the start of the write.
  void walkToWrite(const QString& pass);
  std::optional<QPoint> awaitFailureView(const QRect& window);
  // Posts WM_CLOSE to the host's window during a write: the window stays,
  // asking first; a click answers 書き込みを続ける.
  void answerCloseRequestByWritingOn();
  // The desk's log, copied and saved from the log box after a write.
  void checkDeskLog(bool stagedUploaderRemoved, bool saveBlocked);

  std::unique_ptr<QTemporaryDir> state_;
  bool japaneseProfile_ = false;
  // A folder that a test made refuse new files; made writable again after it.
  QString immutableFolder_;
  std::unique_ptr<QProcess> updater_;
  std::unique_ptr<QProcess> device_;
  QString output_;
  QString shots_;
  QMap<QString, QPoint> nextClicks_;

 private slots:
  void uploaderTakesSystemLibrariesOnly();
  void sessionEndDuringWrite();
  void strangerInUploaderFolder();
  void uploaderEndsWithKilledUpdater();

 private:
  // The device on COM5 and the updater as a user's copy runs it, with the
  // modem-control shim; the simulator takes these extra arguments.
  void startDeviceAndUpdater(const QStringList& simulator);
};

void TestWindowsUpdate::initTestCase() {
  const QString missing = wine::missingPrerequisite();
  QVERIFY2(missing.isEmpty(), qPrintable(missing));
  for (const char* tool : {"import", "xdotool", "pgrep"}) {
    QVERIFY2(!QStandardPaths::findExecutable(tool).isEmpty(), tool);
  }
  QVERIFY2(QFile::exists(kBundle + "/nemora01_firmware_update_app.exe"), qPrintable(kBundle));
}

void TestWindowsUpdate::cleanup() {
  if (updater_ && updater_->state() != QProcess::NotRunning) {
    updater_->kill();
    updater_->waitForFinished();
  }
  updater_.reset();
  output_.clear();
  nextClicks_.clear();
  device_.reset();  // kills the simulator if it still runs
  wine::setDesktopDpi(0);
  QFile::remove(qEnvironmentVariable("WINEPREFIX") + "/dosdevices/com5");
  listDevicePort(false);
  removeUsbDevice();
  wine::reg({"delete", kPortsDeviceKey, "/f"});
  setControlledFolderAccess(false);
  if (!immutableFolder_.isEmpty()) {
    setImmutable(immutableFolder_, false);
    immutableFolder_.clear();
  }
  if (japaneseProfile_) {
    setTemporaryFolder({});
    japaneseProfile_ = false;
  }
}

void TestWindowsUpdate::startUpdater(QProcessEnvironment env,
                                     QProcess::ProcessChannelMode channels) {
  env.remove("ASAN_OPTIONS");
  updater_ = std::make_unique<QProcess>();
  updater_->setProcessEnvironment(env);
  updater_->setProcessChannelMode(channels);
  updater_->setWorkingDirectory(QDir::rootPath());
  updater_->start(wine::launcher(), {kBundle + "/nemora01_firmware_update_app.exe"});
  QVERIFY(updater_->waitForStarted());
  QVERIFY(eventually([&] { return hostWindow().has_value(); }, kPatienceMs));
}

std::optional<QRect> TestWindowsUpdate::hostWindow() const {
  wine::Session probe(QStringLiteral("update_probe"));
  const auto values =
      wine::keyValues(probe.run(QStringLiteral("window_probe.exe"), {"state"}).output);
  if (values.value("visible") != "1") return std::nullopt;
  const QRegularExpression geometry(QStringLiteral("^(-?\\d+),(-?\\d+) (\\d+)x(\\d+)$"));
  const auto match = geometry.match(values.value("window"));
  if (!match.hasMatch()) return std::nullopt;
  return QRect(match.captured(1).toInt(), match.captured(2).toInt(), match.captured(3).toInt(),
               match.captured(4).toInt());
}

void TestWindowsUpdate::clickNext(const QString& expected, const QString& shotName) {
  const auto window = hostWindow();
  QVERIFY(window);
  std::optional<QPoint> button;
  QImage screen;
  // The step's content is drawn a moment after the step changes.
  const bool found = eventually(
      [&] {
        screen = grabScreen();
        button = buttonRow(screen, *window).filled;
        return button.has_value();
      },
      30000);
  screen.copy(window->intersected(screen.rect())).save(shots_ + "/" + shotName + ".png");
  QVERIFY2(found, qPrintable("no enabled filled button on " + shotName));
  nextClicks_.insert(shotName, *button);
  QVERIFY(clickAt(*button, *window));
  QTRY_VERIFY2_WITH_TIMEOUT(
      (output_ += QString::fromUtf8(updater_->readAllStandardOutput()), output_.contains(expected)),
      qPrintable(QStringLiteral("no \"%1\" in the updater's output:\n%2").arg(expected, output_)),
      kPatienceMs);
}

void TestWindowsUpdate::answerCloseRequestByWritingOn() {
  const QString question = QStringLiteral("ファームウェアを書き込み中です。");
  const auto questionWindow = [&]() -> QString {
    QProcess search;
    search.start("xdotool", {"search", "--name", question});
    search.waitForFinished(10000);
    return QString::fromUtf8(search.readAllStandardOutput()).section(u'\n', 0, 0).trimmed();
  };
  wine::Session probe(QStringLiteral("update_close"));
  QCOMPARE(probe.run(QStringLiteral("window_probe.exe"), {"post", "16"}).exitCode, 0);  // WM_CLOSE
  QString dialog;
  QVERIFY2(eventually([&] { return !(dialog = questionWindow()).isEmpty(); }, 30000),
           "the close request asked nothing");
  QCOMPARE(updater_->state(), QProcess::Running);
  QVERIFY(hostWindow());

  // 書き込みを続ける is the outlined button; 終了する is text alone. The
  // outline's rounded ends are blended, so its straight top and bottom edges
  // are what is found: the only long teal lines on the question.
  QProcess geometry;
  geometry.start("xdotool", {"getwindowgeometry", "--shell", dialog});
  QVERIFY(geometry.waitForFinished(10000));
  const QString values = QString::fromUtf8(geometry.readAllStandardOutput());
  const auto value = [&](const char* key) {
    return QRegularExpression(QStringLiteral("%1=(\\d+)").arg(key))
        .match(values)
        .captured(1)
        .toInt();
  };
  const QRect area(value("X"), value("Y"), value("WIDTH"), value("HEIGHT"));
  QVERIFY2(area.width() > 0, qPrintable(values));
  // The question is drawn a moment after its window appears.
  QImage screen;
  std::optional<QRect> keepWriting;
  const bool drawn = eventually(
      [&] {
        screen = grabScreen();
        keepWriting.reset();
        for (const Blob& blob : tealBlobs(screen, area, 1)) {
          if (blob.box.width() < 60) continue;
          keepWriting = keepWriting ? keepWriting->united(blob.box) : blob.box;
        }
        return keepWriting.has_value();
      },
      15000);
  screen.save(shots_ + "/close-question.png");
  QVERIFY2(drawn, qPrintable("no outlined button on the question at " + values));
  QVERIFY(clickAt(keepWriting->center(), area));
  QVERIFY2(eventually([&] { return questionWindow().isEmpty(); }, 30000),
           "the click did not answer the question");
  QCOMPARE(updater_->state(), QProcess::Running);
}

void TestWindowsUpdate::geometry_data() {
  QTest::addColumn<int>("dpi");
  QTest::addColumn<QSize>("frame");
  // The host's 900 x 750 in the monitor's pixels, truncated like the host.
  QTest::newRow("96 DPI") << 96 << QSize(900, 750);
  QTest::newRow("120 DPI") << 120 << QSize(1125, 937);
  QTest::newRow("144 DPI") << 144 << QSize(1350, 1125);
}

// The real engine in the host's window at each scale: the frame in pixels,
// the view a frameless child filling the client area, and the keyboard
// reaching the wizard (Enter presses Next, which has the focus). Starting
// never sets up Direct3D: Wine traces every use of it on its d3d9 channel.
void TestWindowsUpdate::geometry() {
  QFETCH(int, dpi);
  QFETCH(QSize, frame);
  QVERIFY(wine::setDesktopDpi(dpi));
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert(QStringLiteral("WINEDEBUG"), QStringLiteral("-all,+d3d9"));
  startUpdater(env, QProcess::SeparateChannels);
  if (QTest::currentTestFailed()) return;
  QCOMPARE(hostWindow()->size(), frame);

  wine::Session probe(QStringLiteral("update_geometry"));
  const auto state =
      wine::keyValues(probe.run(QStringLiteral("window_probe.exe"), {"state"}).output);
  QCOMPARE(state.value("view"), state.value("client"));
  QCOMPARE(state.value("view-child"), QStringLiteral("1"));
  QCOMPARE(state.value("view-caption"), QStringLiteral("0"));

  // A click on the empty header activates the window, as a user's first
  // click does; the keys then go to the wizard.
  const auto window = hostWindow();
  QVERIFY(window);
  QImage screen;
  QVERIFY(eventually([&] { return buttonRow(screen = grabScreen(), *window).filled.has_value(); },
                     30000));
  const QPoint header = window->topLeft() + QPoint(window->width() / 2, window->height() / 12);
  QCOMPARE(
      QProcess::execute("xdotool", {"mousemove", "--sync", QString::number(header.x()),
                                    QString::number(header.y()), "click", "1", "key", "Return"}),
      0);
  QVERIFY2(eventually(
               [&] {
                 output_ += QString::fromUtf8(updater_->readAllStandardOutput());
                 return output_.contains("Continue button clicked. State:0");
               },
               30000),
           qPrintable("Enter did not press Next: " + output_));
  const QByteArray errors = updater_->readAllStandardError();
  QVERIFY2(!errors.contains("Direct3DCreate9"), errors.left(2000).constData());
}

void TestWindowsUpdate::update_data() {
  QTest::addColumn<int>("dpi");
  QTest::addColumn<QStringList>("simulator");
  QTest::addColumn<bool>("succeeds");
  // The window's close request arrives during the write and is answered
  // 書き込みを続ける.
  QTest::addColumn<bool>("closeDuringWrite");
  // A Japanese Windows with a Japanese profile folder (see kJapaneseTemp).
  QTest::addColumn<bool>("japaneseProfile");
  // The first pass fails against the misbehaving device; 戻る then leads to
  // a second pass against a good one, on which every step shows 次へ where
  // the first pass showed it.
  QTest::addColumn<bool>("failsFirst");
  // The failure view shows, and the uploader is gone, within this many ms of
  // the uploader's start; 0: whenever.
  QTest::addColumn<int>("failsWithinMs");
  // The last line of the failed write's log, copied from the log box; empty:
  // not looked at. No return code follows it.
  QTest::addColumn<QString>("logEnd");
  QTest::newRow("success at 96 DPI")
      << 96 << QStringList() << true << false << false << false << 0 << QString();
  QTest::newRow("success at 144 DPI")
      << 144 << QStringList() << true << false << false << false << 0 << QString();
  // The uploader tries for two minutes under Wine; it is stopped when it has
  // not begun writing 20 s after its start.
  QTest::newRow("silent device")
      << 96 << QStringList{"--silent"} << false << false << false << false << 25000
      << QStringLiteral("Nemora01が20秒以内に応答しなかったため書き込みツールを停止しました。");
  // The port's name leaves SERIALCOMM with the device, and the updater stops
  // the uploader, which under Wine would fail every byte that is left.
  QTest::newRow("device vanishes")
      << 96 << QStringList{"--vanish-after", "2"} << false << false << false << false << 0
      << QStringLiteral(
             "Nemora01のポート（COM5）が見つからなくなったため書き込みツールを停止しました。");
  QTest::newRow("closed during the write, kept writing")
      << 96 << QStringList{"--slow"} << true << true << false << false << 0 << QString();
  QTest::newRow("Japanese profile folder, code page 932")
      << 96 << QStringList() << true << false << true << false << 0 << QString();
  QTest::newRow("device answers wrongly, then 戻る and a good device at 96 DPI")
      << 96 << QStringList{"--wrong-sync"} << true << false << false << true << 0 << QString();
  QTest::newRow("device answers wrongly, then 戻る and a good device at 120 DPI")
      << 120 << QStringList{"--wrong-sync"} << true << false << false << true << 0 << QString();
}

void TestWindowsUpdate::startDevice(const QStringList& simulator) {
  device_ = std::make_unique<QProcess>();
  device_->start(kNativeTools + "/nemora_sim",
                 QStringList{"--no-window", "--link", state_->filePath("nemora01"), "--image",
                             state_->filePath("flash.bin"), "--ports-file",
                             state_->filePath("ports"), "--port-name", "COM5"} +
                     simulator);
  QVERIFY(device_->waitForStarted());
  QTRY_VERIFY(QFileInfo(state_->filePath("nemora01")).isSymLink());
}

void TestWindowsUpdate::walkToDetected(const QString& pass, bool portInDeviceManagerOnly) {
  clickNext("Continue button clicked. State:0", pass + "step0");
  if (QTest::currentTestFailed()) return;
  clickNext("Continue button clicked. State:1", pass + "step1");
  if (QTest::currentTestFailed()) return;
  // The cable goes into the device.
  ::kill(static_cast<pid_t>(device_->processId()), SIGUSR1);
  QVERIFY(portInDeviceManagerOnly ? plantPortsDevice() : listDevicePort(true));
  clickNext("Find device COM5", pass + "step2");
}

void TestWindowsUpdate::walkToWrite(const QString& pass) {
  walkToDetected(pass);
  if (QTest::currentTestFailed()) return;
  clickNext("Uploading firmware.", pass + "step3");
}

// The failure view: Back enabled, Next not; the uploader is gone. Returns
// where 戻る is.
std::optional<QPoint> TestWindowsUpdate::awaitFailureView(const QRect& window) {
  ButtonRow row;
  QImage screen;
  const bool shown = eventually(
      [&] {
        screen = grabScreen();
        row = buttonRow(screen, window);
        return row.back.has_value() && !row.filled;
      },
      kPatienceMs);
  screen.copy(window.intersected(screen.rect())).save(shots_ + "/step4-failed.png");
  if (!shown) return std::nullopt;
  if (!eventually([] { return !uploaderRunning(); }, 10000)) return std::nullopt;
  return row.back;
}

void TestWindowsUpdate::update() {
  QFETCH(int, dpi);
  QFETCH(QStringList, simulator);
  QFETCH(bool, succeeds);
  QFETCH(bool, closeDuringWrite);
  QFETCH(bool, japaneseProfile);
  QFETCH(bool, failsFirst);
  QFETCH(int, failsWithinMs);
  QFETCH(QString, logEnd);

  state_ = std::make_unique<QTemporaryDir>();
  QVERIFY(state_->isValid());
  shots_ = wine::outputFolder(QStringLiteral("update/%1").arg(QTest::currentDataTag()));
  QVERIFY(wine::setDesktopDpi(dpi));

  // Wine opens \\.\COM5 through this link to the simulator's stable link.
  const QString com5 = qEnvironmentVariable("WINEPREFIX") + "/dosdevices/com5";
  QFile::remove(com5);
  QVERIFY(QFile::link(state_->filePath("nemora01"), com5));
  startDevice(simulator);
  if (QTest::currentTestFailed()) return;

  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  // The zip's serialport.dll, as a user's copy loads it.
  env.remove("LIBSERIALPORT_PATH");
  // avrdude.exe sets DTR and RTS, which Wine cannot do on a pseudo-terminal
  // without the shim.
  env.insert("LD_PRELOAD", kNativeTools + "/libnemora_modem_shim.so");
  if (japaneseProfile) {
    japaneseProfile_ = true;
    const QString temp = qEnvironmentVariable("WINEPREFIX") + "/drive_c/users/" + kJapaneseUser +
                         "/AppData/Local/Temp";
    QVERIFY(QDir().mkpath(temp));
    QVERIFY(setTemporaryFolder(kJapaneseTemp));
    // Wine takes the code page from the locale.
    env.insert("LC_ALL", "ja_JP.UTF-8");
    env.insert("LANG", "ja_JP.UTF-8");
  }
  startUpdater(env);
  if (QTest::currentTestFailed()) return;

  walkToWrite(QString());
  if (QTest::currentTestFailed()) return;
  const auto window = hostWindow();
  QVERIFY(window);
  QElapsedTimer sinceUploaderStart;
  if (failsWithinMs > 0) {
    QVERIFY2(eventually(uploaderRunning, kPatienceMs), "the uploader never started");
    sinceUploaderStart.start();
  }
  if (simulator.contains("--vanish-after")) {
    QByteArray said;
    QVERIFY2(QTest::qWaitFor(
                 [&] {
                   said += device_->readAllStandardOutput();
                   return said.contains("device vanished from the bus");
                 },
                 kPatienceMs),
             said.constData());
    QVERIFY(listDevicePort(false));
  }

  if (failsFirst) {
    const auto back = awaitFailureView(*window);
    QVERIFY2(back, "no failure view with 戻る after the failed write");
    const QMap<QString, QPoint> firstPass = nextClicks_;
    // The user checks the device and the cable: a good device, unplugged.
    device_->terminate();
    QVERIFY(device_->waitForFinished(10000));
    QVERIFY(listDevicePort(false));
    startDevice({});
    if (QTest::currentTestFailed()) return;
    // What the first pass printed must not answer the second pass's clicks.
    updater_->readAllStandardOutput();
    output_.clear();
    QVERIFY(clickAt(*back, *window));
    walkToWrite(QStringLiteral("again-"));
    if (QTest::currentTestFailed()) return;
    for (const QString& step : QStringList{"step0", "step1", "step2", "step3"}) {
      const QPoint first = firstPass.value(step);
      const QPoint again = nextClicks_.value("again-" + step);
      QVERIFY2((first - again).manhattanLength() <= 4,
               qPrintable(QStringLiteral("次へ on %1 at %2,%3 after 戻る, at %4,%5 before")
                              .arg(step)
                              .arg(again.x())
                              .arg(again.y())
                              .arg(first.x())
                              .arg(first.y())));
    }
  }

  if (closeDuringWrite) {
    answerCloseRequestByWritingOn();
    if (QTest::currentTestFailed()) return;
  }
  if (succeeds) {
    QTRY_VERIFY_WITH_TIMEOUT((output_ += QString::fromUtf8(updater_->readAllStandardOutput()),
                              output_.contains("Upload firmware. Done.")),
                             kPatienceMs);
    if (japaneseProfile) {
      // avrdude names its configuration file by its full path, in the
      // code page: the log shows the folder's name as the user wrote it.
      const auto box = showLogBox(*window, shots_);
      QVERIFY2(box, "no log box after 詳細表示");
      const QString log = copiedLog(*box, *window, shots_);
      QVERIFY2(log.contains(kJapaneseUser + "\\AppData\\Local\\Temp\\Nemora01FirmwareUpdater"),
               qPrintable("the copied log:\n" + log));
      QVERIFY2(!log.contains(QChar::ReplacementCharacter), qPrintable(log));
      // The flash was read back through COM5 after the write and matched:
      // the write's log is closed by its return code, the read-back's
      // follows, and the lines for support say so.
      const qsizetype written = log.indexOf("30000 bytes of flash written");
      const qsizetype writeEnd = log.indexOf(QRegularExpression("\r?\nReturn Code:0\r?\n"));
      QVERIFY2(written >= 0 && written < writeEnd, qPrintable("the copied log:\n" + log));
      QVERIFY2(log.indexOf("30000 bytes of flash verified") > writeEnd,
               qPrintable("the copied log:\n" + log));
      QVERIFY2(QRegularExpression("\r?\nOutcome: 書き込み完了 / "
                                  "ファームウェアの書き込みが正しく終了しました。 / verified: the "
                                  "flash matches the firmware\r?\n")
                   .match(log)
                   .hasMatch(),
               qPrintable("the copied log:\n" + log));
      // The lines for support first; the clipboard may carry Windows' line ends.
      QVERIFY2(QRegularExpression("^Product: Nemora01 Update App\r?\nVersion: 1\\.0\\.0\r?\nOS: ")
                   .match(log)
                   .hasMatch(),
               qPrintable(log));

      // Saved as the dialog proposes: into the Documents folder of the
      // Windows profile, with Windows' line ends throughout.
      const QString documents = profileDocuments();
      const QString path = savedLog(*box, *window, shots_, documents);
      QVERIFY2(!path.isEmpty(), qPrintable("no saved log in " + documents));
      QFile file(path);
      QVERIFY(file.open(QIODevice::ReadOnly));
      const QByteArray bytes = file.readAll();
      file.close();
      QFile::remove(shots_ + "/saved-log.txt");
      QFile::copy(path, shots_ + "/saved-log.txt");
      QFile::remove(path);
      QCOMPARE(bytes.count("\r\n"), bytes.count('\n'));
      QCOMPARE(bytes.count("\r\n"), bytes.count('\r'));
      const QString saved = QString::fromUtf8(bytes);
      QVERIFY2(saved.startsWith("Product: Nemora01 Update App\r\nVersion: 1.0.0\r\nOS: "),
               qPrintable(saved));
      for (const QString& line :
           {QStringLiteral("\r\nPort: COM5\r\n"),
            QStringLiteral("\r\nOutcome: 書き込み完了 / "
                           "ファームウェアの書き込みが正しく終了しました。 / verified: the flash "
                           "matches the firmware\r\n"),
            QStringLiteral("\r\nReturn code: 0\r\n\r\n"),
            kJapaneseUser + "\\AppData\\Local\\Temp\\Nemora01FirmwareUpdater"}) {
        QVERIFY2(saved.contains(line), qPrintable(line + " not in the saved log:\n" + saved));
      }
      QVERIFY2(saved.endsWith("\r\nReturn Code:0"), qPrintable(saved));
    }
    clickNext("Continue button clicked. State:4", "step4");
    if (QTest::currentTestFailed()) return;
    // Finish ends the program; it prints nothing.
    const QImage screen = grabScreen();
    screen.copy(window->intersected(screen.rect())).save(shots_ + "/step5.png");
    const auto finish = buttonRow(screen, *window, 2).filled;
    QVERIFY(finish);
    QVERIFY(clickAt(*finish, *window));
    QVERIFY(updater_->waitForFinished(kPatienceMs));
    QCOMPARE(updater_->exitCode(), 0);
    device_->terminate();
    QVERIFY(device_->waitForFinished(10000));
    QVERIFY2(test_support::savedFlashHoldsFirmware(state_->path(),
                                                   QStringLiteral(NEMORA_SAMPLE_FIRMWARE)),
             "the device's flash does not hold the sample firmware");
  } else {
    QVERIFY2(awaitFailureView(*window), "no failure view with 戻る, or the uploader still runs");
    if (failsWithinMs > 0) {
      QVERIFY2(sinceUploaderStart.elapsed() <= failsWithinMs,
               qPrintable(QStringLiteral("the write failed %1 ms after the uploader's start")
                              .arg(sinceUploaderStart.elapsed())));
    }
    if (!logEnd.isEmpty()) {
      const auto box = showLogBox(*window, shots_);
      QVERIFY2(box, "no log box after 詳細表示");
      const QString log = copiedLog(*box, *window, shots_);
      QVERIFY2(log.trimmed().endsWith(logEnd), qPrintable("the copied log:\n" + log));
      QVERIFY2(!log.contains("Return Code"), qPrintable("the copied log:\n" + log));
    }
    device_->terminate();
    QVERIFY(device_->waitForFinished(10000));
  }
  // 900 x 750 at 150 % is 1350 x 1125 pixels, within the 2560 x 1440 screen.
  if (dpi == 144) QCOMPARE(window->size(), QSize(1350, 1125));
}

// A second copy, started while the first one runs minimised: it shows its
// notice and no other window, OK ends it with 0, and the first copy is
// restored and in front.
void TestWindowsUpdate::secondCopy() {
  startUpdater(QProcessEnvironment::systemEnvironment());
  if (QTest::currentTestFailed()) return;
  wine::Session probe(QStringLiteral("update_second_copy"));
  const auto state = [&] {
    return wine::keyValues(probe.run(QStringLiteral("window_probe.exe"), {"state"}).output);
  };
  QCOMPARE(probe.run(QStringLiteral("window_probe.exe"), {"post", "0x0112", "0xF020"}).exitCode,
           0);  // WM_SYSCOMMAND, SC_MINIMIZE
  QVERIFY2(eventually([&] { return state().value("iconic") == "1"; }, 30000),
           "the first copy did not minimise");

  // Wine shows each top-level window as an X window of its own.
  WindowMapWatch watch;
  QVERIFY(watch.watching());
  QProcess second;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.remove("ASAN_OPTIONS");
  second.setProcessEnvironment(env);
  second.setProcessChannelMode(QProcess::ForwardedErrorChannel);
  second.start(wine::launcher(), {kBundle + "/nemora01_firmware_update_app.exe"});
  QVERIFY(second.waitForStarted());
  // Wine gives the X windows of a program the process number of its
  // launcher, which it replaces.
  const qint64 secondProcess = second.processId();
  const QString title = QStringLiteral("Nemora01 Update Appはすでに起動しています。");
  QVERIFY2(eventually([&] { return !visibleWindowTitled(title).isEmpty(); }, kPatienceMs),
           "the second copy showed no notice");
  grabScreen().save(wine::outputFolder(QStringLiteral("second-copy")) + "/notice.png");
  // The notice is the active window, and OK has the focus.
  QCOMPARE(QProcess::execute("xdotool", {"key", "Return"}), 0);
  QVERIFY2(second.waitForFinished(kPatienceMs), "OK did not end the second copy");
  QCOMPARE(second.exitStatus(), QProcess::NormalExit);
  QCOMPARE(second.exitCode(), 0);
  QVERIFY2(eventually(
               [&] {
                 const auto now = state();
                 return now.value("iconic") == "0" && now.value("foreground") == "1";
               },
               30000),
           "the first copy did not come to the front");
  QCOMPARE(updater_->state(), QProcess::Running);
  // The notice was the only window of the second copy on the screen, at any
  // moment: its own window never showed.
  QStringList shown;
  for (const WindowMapWatch::Mapped& window : watch.stop()) {
    if (window.pid == secondProcess) shown << window.title;
  }
  QVERIFY2(shown == QStringList{title}, qPrintable(shown.join(QStringLiteral(" | "))));
}

// The cable goes into the device, but no new port appears. What arrived on
// the USB bus says why: a device that no driver runs (Device Manager lists it
// under "Other devices"; under Wine a device without a service), or none at
// all, as with a cable that only charges.
void TestWindowsUpdate::detectionWithoutNewPort_data() {
  QTest::addColumn<bool>("deviceArrives");
  QTest::addColumn<QString>("said");
  QTest::newRow("a USB device without a driver")
      << true
      << QStringLiteral("No new port; USB devices arrived without a working driver: ") +
             kUsbInstance;
  QTest::newRow("no USB device, a cable that only charges")
      << false << QStringLiteral("No new port, and no USB device arrived");
}

void TestWindowsUpdate::detectionWithoutNewPort() {
  QFETCH(bool, deviceArrives);
  QFETCH(QString, said);
  shots_ = wine::outputFolder(QStringLiteral("detection/%1").arg(QTest::currentDataTag()));
  removeUsbDevice();
  startUpdater(QProcessEnvironment::systemEnvironment());
  if (QTest::currentTestFailed()) return;
  clickNext("Continue button clicked. State:0", "step0");
  if (QTest::currentTestFailed()) return;
  clickNext("Continue button clicked. State:1", "step1");
  if (QTest::currentTestFailed()) return;
  if (deviceArrives) QVERIFY(plantUsbDevice(QString()));
  clickNext(said, "step2");
  if (QTest::currentTestFailed()) return;
  // The detection step: not found, Next disabled, Back leads on.
  const auto window = hostWindow();
  QVERIFY(window);
  ButtonRow row;
  QImage screen;
  const bool shown = eventually(
      [&] {
        screen = grabScreen();
        row = buttonRow(screen, *window);
        return row.back.has_value() && !row.filled;
      },
      30000);
  screen.copy(window->intersected(screen.rect())).save(shots_ + "/step3-not-found.png");
  QVERIFY2(shown, "no detection failure with 戻る alone");
  QVERIFY2(!output_.contains("Find device"), qPrintable(output_));
}

// Whole updates on what a real Windows desk brings:
// - a driver that enters its port in Device Manager's Ports class but not
//   under SERIALCOMM: detection finds it all the same;
// - antivirus software that removes the staged uploader, as it does with
//   copies in the temporary folder that it distrusts: the write goes on with
//   the copy in the delivered folder, and the log says which copy ran and
//   why the staged one did not;
// - Controlled Folder Access, which blocks the log's save into Documents:
//   the failure says so under the system's reason.
void TestWindowsUpdate::desk_data() {
  QTest::addColumn<bool>("portInDeviceManagerOnly");
  QTest::addColumn<bool>("stagedUploaderRemoved");
  QTest::addColumn<bool>("saveBlocked");
  QTest::newRow("a port that only Device Manager lists") << true << false << false;
  QTest::newRow("the staged uploader removed, the save blocked") << false << true << true;
}

void TestWindowsUpdate::desk() {
  QFETCH(bool, portInDeviceManagerOnly);
  QFETCH(bool, stagedUploaderRemoved);
  QFETCH(bool, saveBlocked);
  shots_ = wine::outputFolder(QStringLiteral("desk/%1").arg(QTest::currentDataTag()));
  startDeviceAndUpdater({});
  if (QTest::currentTestFailed()) return;

  walkToDetected(QString(), portInDeviceManagerOnly);
  if (QTest::currentTestFailed()) return;
  if (stagedUploaderRemoved) {
    QString staged;
    QVERIFY2(eventually(
                 [&] {
                   output_ += QString::fromUtf8(updater_->readAllStandardOutput());
                   staged = stagedUploader(output_);
                   return !staged.isEmpty() && QFileInfo::exists(staged);
                 },
                 30000),
             qPrintable(staged + "\n" + output_));
    QVERIFY(QFile::remove(staged));
  }
  clickNext("Uploading firmware.", "step3");
  if (QTest::currentTestFailed()) return;
  QTRY_VERIFY_WITH_TIMEOUT((output_ += QString::fromUtf8(updater_->readAllStandardOutput()),
                            output_.contains("Upload firmware. Done.")),
                           kPatienceMs);
  if (stagedUploaderRemoved || saveBlocked) checkDeskLog(stagedUploaderRemoved, saveBlocked);
  if (QTest::currentTestFailed()) return;

  clickNext("Continue button clicked. State:4", "step4");
  if (QTest::currentTestFailed()) return;
  updater_->kill();
  updater_->waitForFinished();
  device_->terminate();
  QVERIFY(device_->waitForFinished(10000));
  QVERIFY2(
      test_support::savedFlashHoldsFirmware(state_->path(), QStringLiteral(NEMORA_SAMPLE_FIRMWARE)),
      "the device's flash does not hold the sample firmware");
}

void TestWindowsUpdate::checkDeskLog(bool stagedUploaderRemoved, bool saveBlocked) {
  const auto window = hostWindow();
  QVERIFY(window);
  const auto box = showLogBox(*window, shots_);
  QVERIFY2(box, "no log box after 詳細表示");
  const QString log = copiedLog(*box, *window, shots_);
  if (stagedUploaderRemoved) {
    QVERIFY2(log.contains(QStringLiteral(
                 "\\Nemora01FirmwareUpdater\\avrdude\\avrdude.exe）を起動できませんでした: ")),
             qPrintable("the copied log:\n" + log));
    QVERIFY2(log.contains(QStringLiteral(
                 "\\data\\tessel_assets\\assets\\avrdude\\Windows\\avrdude.exe）で書き込みます。")),
             qPrintable("the copied log:\n" + log));
  }
  if (!saveBlocked) return;

  // Documents refuses the file, and Windows Security's protection is on.
  const QString documents = profileDocuments();
  QVERIFY(setControlledFolderAccess(true));
  QVERIFY(setImmutable(documents, true));
  immutableFolder_ = documents;
  openLogMenu(*box, *window, shots_, QStringLiteral("step4-log-menu-save"));
  QProcess::execute("xdotool", {"key", "--delay", "300", "Down", "Down", "Return"});
  QTest::qWait(2000);
  QProcess::execute("xdotool", {"key", "Return"});
  const QString reason = QStringLiteral(
      "Windows セキュリティの「コントロールされたフォルダー アクセス」が保存を止めた"
      "可能性があります。別のフォルダーを選ぶか、このアプリを許可してください。");
  QTRY_VERIFY2_WITH_TIMEOUT((output_ += QString::fromUtf8(updater_->readAllStandardOutput()),
                             output_.contains("The log could not be saved to ")),
                            qPrintable(output_), 30000);
  QTest::qWait(1000);
  grabScreen().save(shots_ + "/save-failed.png");
  const QString line =
      output_.mid(output_.indexOf("The log could not be saved to ")).section(u'\n', 0, 0).trimmed();
  QVERIFY2(line.endsWith(u' ' + reason), qPrintable(line));
  QVERIFY(QDir(documents).entryList({QStringLiteral("*.txt")}, QDir::Files).isEmpty());
  // OK closes the message.
  QProcess::execute("xdotool", {"key", "Return"});
  QTest::qWait(1000);
}

namespace {

// The 16-bit DependentLoadFlags of a 64-bit PE file's load configuration, as
// the loader reads it; nothing when the file has no load configuration that
// reaches that far.
std::optional<quint16> dependentLoadFlags(const QByteArray& pe) {
  const auto read = [&pe](qsizetype at, int size) -> std::optional<quint64> {
    if (at < 0 || at + size > pe.size()) return std::nullopt;
    quint64 value = 0;
    for (int i = size - 1; i >= 0; --i) value = value << 8 | quint8(pe[at + i]);
    return value;
  };
  const auto header = read(0x3c, 4);
  if (!header || pe.mid(qsizetype(*header), 4) != QByteArray("PE\0\0", 4)) return std::nullopt;
  const qsizetype coff = qsizetype(*header) + 4;
  const auto sections = read(coff + 2, 2);
  const auto optionalSize = read(coff + 16, 2);
  const qsizetype optional = coff + 20;
  if (!sections || !optionalSize || read(optional, 2) != 0x20b) return std::nullopt;
  // PE32+: the data directories begin at 112; the load configuration is the
  // eleventh.
  const auto directories = read(optional + 108, 4);
  if (!directories || *directories <= 10) return std::nullopt;
  const auto rva = read(optional + 112 + 10 * 8, 4);
  const auto size = read(optional + 112 + 10 * 8 + 4, 4);
  constexpr qsizetype kFlagsOffset = 0x4e;
  if (!rva || !size || *rva == 0 || *size < kFlagsOffset + 2) return std::nullopt;
  const qsizetype table = optional + qsizetype(*optionalSize);
  for (quint64 i = 0; i < *sections; ++i) {
    const qsizetype section = table + qsizetype(i) * 40;
    const auto virtualSize = read(section + 8, 4);
    const auto virtualAddress = read(section + 12, 4);
    const auto rawAddress = read(section + 20, 4);
    if (!virtualSize || !virtualAddress || !rawAddress) return std::nullopt;
    if (*rva >= *virtualAddress && *rva < *virtualAddress + *virtualSize) {
      const auto flags = read(qsizetype(*rawAddress + (*rva - *virtualAddress)) + kFlagsOffset, 2);
      if (!flags) return std::nullopt;
      return quint16(*flags);
    }
  }
  return std::nullopt;
}

}  // namespace

void TestWindowsUpdate::startDeviceAndUpdater(const QStringList& simulator) {
  state_ = std::make_unique<QTemporaryDir>();
  QVERIFY(state_->isValid());
  const QString com5 = qEnvironmentVariable("WINEPREFIX") + "/dosdevices/com5";
  QFile::remove(com5);
  QVERIFY(QFile::link(state_->filePath("nemora01"), com5));
  startDevice(simulator);
  if (QTest::currentTestFailed()) return;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.remove("LIBSERIALPORT_PATH");
  env.insert("LD_PRELOAD", kNativeTools + "/libnemora_modem_shim.so");
  startUpdater(env);
}

// The zip's avrdude.exe takes the DLLs it imports from the system folder
// alone (LOAD_LIBRARY_SEARCH_SYSTEM32), never from its own folder below the
// temporary folder: its load configuration says so to the loader.
void TestWindowsUpdate::uploaderTakesSystemLibrariesOnly() {
  QFile uploader(kBundle + "/data/tessel_assets/assets/avrdude/Windows/avrdude.exe");
  QVERIFY2(uploader.open(QIODevice::ReadOnly), qPrintable(uploader.fileName()));
  const std::optional<quint16> flags = dependentLoadFlags(uploader.readAll());
  QVERIFY2(flags, "avrdude.exe has no load configuration with DependentLoadFlags");
  QCOMPARE(*flags, quint16(0x800));
}

// The user signs out or restarts during a write. Windows asks the top-level
// window first: no, with the reason that it shows the user, except to an
// end that nobody may refuse. When the session ends all the same, the
// uploader is stopped, the plain files and the lock are gone before the
// window's answer. Wine ends no session itself; the probe sends what
// Windows sends. A silent device keeps the write going for 20 s.
void TestWindowsUpdate::sessionEndDuringWrite() {
  shots_ = wine::outputFolder(QStringLiteral("session-end"));
  startDeviceAndUpdater({"--silent"});
  if (QTest::currentTestFailed()) return;
  walkToWrite(QString());
  if (QTest::currentTestFailed()) return;
  QVERIFY2(eventually(uploaderRunning, kPatienceMs), "the uploader never started");
  const QString working =
      wine::stagedWorkingFolder(output_, QStringLiteral("Nemora01FirmwareUpdater"));
  QVERIFY2(!working.isEmpty(), qPrintable(output_));
  const QString uploaderFolder = working + "/avrdude";
  QVERIFY(!wine::plainFilesIn(uploaderFolder).isEmpty());

  wine::Session probe(QStringLiteral("update_session_end"));
  const auto answer = [&](const char* message, const char* wparam, const char* lparam) {
    const wine::Result sent =
        probe.run(QStringLiteral("window_probe.exe"), {"send", message, wparam, lparam});
    return sent.exitCode == 0 ? wine::keyValues(sent.output).value("result") : QString();
  };
  // WM_QUERYENDSESSION for a sign-out, then for a critical end.
  QCOMPARE(answer("0x11", "0", "0x80000000"), QStringLiteral("0"));
  QCOMPARE(answer("0x11", "0", "0x40000000"), QStringLiteral("1"));
  QVERIFY(uploaderRunning());

  const QString reason =
      QStringLiteral("ファームウェアを書き込んでいます。終わるまでPCを再起動しないでください。");
  const auto registered =
      wine::keyValues(probe.run(QStringLiteral("window_probe.exe"), {"block-reason"}).output);
  if (registered.contains("block-reason")) {
    QCOMPARE(registered.value("block-reason"), reason);
  } else {
    // Wine 8 takes no reason and has no query for one: the updater says that
    // it offered this one.
    QVERIFY(registered.value("block-reason-query") == "missing");
    output_ += QString::fromUtf8(updater_->readAllStandardOutput());
    QVERIFY2(
        output_.contains("The system did not take the reason to hold the session's end: " + reason),
        qPrintable(output_));
  }

  // WM_ENDSESSION: the session ends.
  QCOMPARE(answer("0x16", "1", "0x80000000"), QStringLiteral("0"));
  QCOMPARE(wine::plainFilesIn(uploaderFolder), QStringList());
  QVERIFY2(!QFileInfo::exists(working + "/updater.lock"), "the lock is still held");
  // Ended and waited for before the answer; Wine's Unix process may take a
  // moment longer to leave the process list.
  QVERIFY2(eventually([] { return !uploaderRunning(); }, 5000), "the uploader still runs");
  QTRY_VERIFY_WITH_TIMEOUT((output_ += QString::fromUtf8(updater_->readAllStandardOutput()),
                            output_.contains("The session ends: the write was stopped")),
                           10000);
}

// A file that staging did not put into the uploader's folder, such as a DLL
// of the name that a program imports: no copy of the uploader starts, the
// log names the file, and the write step shows its error view.
void TestWindowsUpdate::strangerInUploaderFolder() {
  shots_ = wine::outputFolder(QStringLiteral("desk/stranger-in-uploader-folder"));
  startDeviceAndUpdater({});
  if (QTest::currentTestFailed()) return;
  walkToDetected(QString());
  if (QTest::currentTestFailed()) return;
  const QString working =
      wine::stagedWorkingFolder(output_, QStringLiteral("Nemora01FirmwareUpdater"));
  QVERIFY2(!working.isEmpty(), qPrintable(output_));
  const QString stranger = working + "/avrdude/version.dll";
  QVERIFY2(eventually([&] { return QFileInfo::exists(working + "/avrdude/avrdude.enc"); }, 30000),
           "staging did not finish");
  QFile planted(stranger);
  QVERIFY(planted.open(QIODevice::WriteOnly));
  planted.write("MZ not really a library");
  planted.close();

  clickNext("Uploading firmware.", "step3");
  const bool stepped = !QTest::currentTestFailed();
  const auto window = hostWindow();
  const std::optional<QPoint> back = window ? awaitFailureView(*window) : std::nullopt;
  std::optional<QPoint> box;
  QString log;
  if (back && (box = showLogBox(*window, shots_))) log = copiedLog(*box, *window, shots_);
  QFile::remove(stranger);
  QVERIFY(stepped);
  QVERIFY2(back, "no failure view with 戻る");
  QVERIFY2(box, "no log box after 詳細表示");
  QVERIFY2(log.contains(QStringLiteral(
               "\\Nemora01FirmwareUpdater\\avrdude\\avrdude.exe）を起動できませんでした: ")),
           qPrintable("the copied log:\n" + log));
  QVERIFY2(log.contains("/avrdude/version.dll\" was not put there by this run"),
           qPrintable("the copied log:\n" + log));
  QVERIFY2(!log.contains("avrdude: Version"), qPrintable("an uploader ran:\n" + log));
}

// The uploader is in the updater's job from its first instruction: an
// updater killed the moment its uploader appears takes the uploader with it.
void TestWindowsUpdate::uploaderEndsWithKilledUpdater() {
  shots_ = wine::outputFolder(QStringLiteral("killed-updater"));
  startDeviceAndUpdater({"--slow"});
  if (QTest::currentTestFailed()) return;
  walkToWrite(QString());
  if (QTest::currentTestFailed()) return;
  QVERIFY2(eventually(uploaderRunning, kPatienceMs), "the uploader never started");
  updater_->kill();
  QVERIFY(updater_->waitForFinished(kPatienceMs));
  QVERIFY2(eventually([] { return !uploaderRunning(); }, 10000),
           "the uploader outlived its updater");
}

QTEST_GUILESS_MAIN(TestWindowsUpdate)
#include "tst_windows_update.moc"
