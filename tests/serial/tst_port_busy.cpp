// The uploader's own words when another program held the serial port, on
// each system: avrdude 7.1's port-open line, which ends with the system's
// text for the error; and when the driver refused the port's settings. Built for Windows too
// (tests/windows/cross), where the rows of that system apply.
#include <QTest>

#include "port_open_failure.h"
#include "serial_access.h"

class PortBusyTest : public QObject {
  Q_OBJECT

 private slots:
  void uploaderLog_data() {
    QTest::addColumn<QString>("log");
    QTest::addColumn<bool>("busy");

#ifdef Q_OS_WIN
    const QString port = QStringLiteral("\\\\.\\COM5");
    // avrdude writes its error stream in text mode: each of its line feeds
    // arrives as CR LF, after the CR LF that ends the system's message.
    const QString before = QStringLiteral(
        "avrdude: Version 7.1\r\n"
        "         System wide configuration file is "
        "C:\\Users\\u\\AppData\\Local\\Temp\\Nemora01FirmwareUpdater\\avrdude\\avrdude.conf\r\n"
        "         Using Port                    : COM5\r\n"
        "         Using Programmer              : arduino\r\n");
    const QString open =
        QStringLiteral("avrdude ser_open() error: cannot open port %1: %2\r\r\n\r\n");
    QTest::newRow("another program holds the port, English Windows")
        << before + open.arg(port, QStringLiteral("Access is denied.")) << true;
    QTest::newRow("another program holds the port, Japanese Windows")
        << before + open.arg(port, QStringLiteral("アクセスが拒否されました。")) << true;
    QTest::newRow("a port that is gone")
        << before + open.arg(port, QStringLiteral("The system cannot find the file specified."))
        << false;
    QTest::newRow("the words in an echoed path")
        << QStringLiteral(
               "         User configuration file is C:\\Users\\Access is denied. "
               "Co\\.avrduderc\r\n")
        << false;
    const QString newline = QStringLiteral("\r\n");
#else
    const QString port = QStringLiteral("/dev/ttyACM0");
    const QString before = QStringLiteral(
        "avrdude: Version 7.1\n"
        "         System wide configuration file is "
        "/tmp/Nemora01FirmwareUpdater/avrdude/avrdude.conf\n"
        "         Using Port                    : /dev/ttyACM0\n"
        "         Using Programmer              : arduino\n");
    const QString open = QStringLiteral("avrdude ser_open() OS error: cannot open port %1: %2\n");
    QTest::newRow("another program holds the port")
        << before + open.arg(port, QStringLiteral("Device or resource busy")) << true;
    QTest::newRow("the user may not open the port")
        << before + open.arg(port, QStringLiteral("Permission denied")) << false;
    QTest::newRow("a port that is gone")
        << before + open.arg(port, QStringLiteral("No such file or directory")) << false;
    // A folder may be named like anything, avrdude's whole line included,
    // and the port may be a path.
    QTest::newRow("the words in an echoed path")
        << QStringLiteral(
               "         User configuration file is /home/avrdude ser_open() OS error: cannot "
               "open port /dev/ttyACM0: Device or resource busy/.avrduderc\n")
        << false;
    QTest::newRow("the words at the end of an echoed port")
        << QStringLiteral(
               "         Using Port                    : /tmp/cannot open port x: Device or "
               "resource busy\n")
        << false;
    QTest::newRow("another file busy")
        << QStringLiteral(
               "avrdude: can't open config file \"/x/avrdude.conf\": Device or resource busy\n")
        << false;
    const QString newline = QStringLiteral("\n");
#endif
    QTest::newRow("a clean write")
        << before + QStringLiteral("avrdude: writing 7966 bytes flash ...") + newline +
               QStringLiteral("avrdude: 7966 bytes of flash written") + newline +
               QStringLiteral("avrdude done.  Thank you.") + newline
        << false;
  }

  void uploaderLog() {
    QFETCH(QString, log);
    QTEST(nemora::logShowsSerialPortBusy(log), "busy");
  }

  // avrdude for Windows opened the port, but the driver refused the baud
  // rate or framing (ser_win32.c's ser_open()); the lines as avrdude 7.1 and
  // older versions print them.
  void portSettingsRefused_data() {
    QTest::addColumn<QString>("log");
    QTest::addColumn<bool>("refused");
    const QString before = QStringLiteral(
        "avrdude: Version 7.1\r\n"
        "         Using Port                    : COM5\r\n"
        "         Using Programmer              : arduino\r\n");
    QTest::newRow("avrdude 7.1")
        << before + QStringLiteral(
                        "avrdude ser_open() error: cannot set com-state for \\\\.\\COM5\r\n"
                        "avrdude main() error: unable to open programmer arduino on "
                        "port COM5\r\n")
        << true;
    QTest::newRow("avrdude 6")
        << before +
               QStringLiteral("avrdude: ser_open(): can't set com-state for \"\\\\.\\COM5\"\r\n")
        << true;
    QTest::newRow("the words in an echoed path")
        << QStringLiteral(
               "         User configuration file is C:\\Users\\avrdude ser_open() error: "
               "cannot set com-state for x\\.avrduderc\r\n")
        << false;
    QTest::newRow("a port that could not be opened")
        << before + QStringLiteral(
                        "avrdude ser_open() error: cannot open port \\\\.\\COM5: Access is "
                        "denied.\r\r\n\r\n")
        << false;
  }

  void portSettingsRefused() {
    QFETCH(QString, log);
    QTEST(nemora::logShowsPortSettingsRefused(log), "refused");
  }
};

QTEST_GUILESS_MAIN(PortBusyTest)
#include "tst_port_busy.moc"
