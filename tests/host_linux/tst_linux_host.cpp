/*
 * Runs the delivered Linux program as a separate process and checks from outside how its window
 * opens, how it ends and how it fails to start. The window tests start it through startHost and
 * then poll the shared X connection until a window with the right title and process id appears.
 * Only then do they measure it, ask it to close or send a signal. The last test needs no window:
 * it runs an incomplete copy of the program's folder and reads the exit code and error output.
 */
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <csignal>

#include "x11_display.h"

namespace {

// The window search compares titles for equality, so this must match the program's title in full.
const QString kTitle = QStringLiteral("Nemora01 Update App ver.1.0.0");
const QString kBundle = QStringLiteral(NEMORA_BUNDLE_DIR);

QString hostIn(const QString& folder) {
  return QDir(folder).filePath(QStringLiteral("nemora01_firmware_update_app"));
}

// Starts the delivered host from another folder, with its working files in
// temp.
bool startHost(QProcess& host, const QTemporaryDir& temp) {
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert(QStringLiteral("TMPDIR"), temp.path());
  host.setProcessEnvironment(env);
  host.setWorkingDirectory(QStringLiteral("/"));  // data/ is found beside the executable
  host.start(hostIn(kBundle), {});
  return host.waitForStarted();
}

}  // namespace

class HostTest : public QObject {
  Q_OBJECT

 private slots:
  void windowAsAUserSeesItAndExitOnClose() {
    X11Display& display = display_;
    QVERIFY2(display.isOpen(), "a virtual X display is needed");
    QTemporaryDir temp;
    // Declared after temp and so destroyed first: a host still running is killed before its
    // working folder is removed.
    QProcess host;
    QVERIFY(startHost(host, temp));

    std::optional<unsigned long> window;
    // The assignment is repeated on each try, so window holds the id from the try that succeeded.
    QTRY_VERIFY_WITH_TIMEOUT((window = display.findWindow(kTitle, host.processId())).has_value(),
                             20000);
    QTRY_COMPARE_WITH_TIMEOUT(display.geometry(*window), QRect(200, 100, 900, 750), 10000);
    QCOMPARE(display.minimumSize(*window), std::optional<QSize>(QSize(900, 750)));
    const auto maximum = display.maximumSize(*window);
    // Having no maximum passes as well as a very large one.
    QVERIFY(!maximum || (maximum->width() >= 16777215 && maximum->height() >= 16777215));

    display.requestClose(*window);
    QVERIFY(host.waitForFinished(10000));
    QCOMPARE(host.exitStatus(), QProcess::NormalExit);
    QCOMPARE(host.exitCode(), 0);
  }

  // A logout, a shutdown or Ctrl+C ends the program as a close does.
  void terminationSignalEndsLikeAClose_data() {
    QTest::addColumn<int>("signal");
    QTest::newRow("SIGTERM") << int(SIGTERM);
    QTest::newRow("SIGINT") << int(SIGINT);
    QTest::newRow("SIGHUP") << int(SIGHUP);
  }

  void terminationSignalEndsLikeAClose() {
    QFETCH(int, signal);
    QVERIFY2(display_.isOpen(), "a virtual X display is needed");
    QTemporaryDir temp;
    QProcess host;
    QVERIFY(startHost(host, temp));
    // Waiting for the window lets the signal meet a program that is up, not one still starting.
    QTRY_VERIFY_WITH_TIMEOUT(display_.findWindow(kTitle, host.processId()).has_value(), 20000);

    QVERIFY(::kill(static_cast<pid_t>(host.processId()), signal) == 0);
    QVERIFY(host.waitForFinished(10000));
    // Left to their default action, these signals kill the process, which QProcess reports as a
    // crash. A normal exit with code 0 shows that the program handled the signal.
    QCOMPARE(host.exitStatus(), QProcess::NormalExit);
    QCOMPARE(host.exitCode(), 0);
  }

  void failsWithoutTheApplicationLibrary() {
    // A copy of the delivered folder without data/app.so.
    QTemporaryDir copy;
    // QDir::Files leaves out folders, so data/ is not copied. It is rebuilt below with links to
    // its other two entries.
    for (const QString& name : QDir(kBundle).entryList(QDir::Files)) {
      QVERIFY(QFile::copy(QDir(kBundle).filePath(name), copy.filePath(name)));
    }
    QDir(copy.path()).mkdir(QStringLiteral("data"));
    for (const QString& name : {QStringLiteral("icudtl.dat"), QStringLiteral("tessel_assets")}) {
      QVERIFY(QFile::link(QDir(kBundle).filePath(QStringLiteral("data/") + name),
                          copy.filePath(QStringLiteral("data/") + name)));
    }
    QProcess host;
    host.start(hostIn(copy.path()), {});
    QVERIFY(host.waitForFinished(20000));
    QCOMPARE(host.exitCode(), 1);
    const QString errors = QString::fromLocal8Bit(host.readAllStandardError());
    // On failure the whole error output is shown.
    QVERIFY2(errors.contains(QStringLiteral("app.so")), qPrintable(errors));
    QVERIFY(errors.contains(
        QStringLiteral("nemora01_firmware_update_app: the engine could not be created")));
  }

 private:
  // One connection for the whole run: an X server whose last client leaves
  // resets itself, and refuses new clients meanwhile.
  X11Display display_;
};

QTEST_GUILESS_MAIN(HostTest)
#include "tst_linux_host.moc"
