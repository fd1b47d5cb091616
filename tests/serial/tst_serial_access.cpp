// Who is told that they may not use serial ports, on POSIX systems: the
// group that the device nodes belong to against the process's groups, and
// the uploader's own words when it could not open the port.
#include <grp.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <algorithm>

#include "serial_access.h"
#include "serial_access_posix.h"

using nemora::ProcessCredentials;

namespace {

// A user id that is neither root nor anyone the test depends on.
constexpr uid_t kUser = 4242;

// Reads the group from the file itself, so that hint() needs no fixed id; nothing comes back if
// the file cannot be examined.
std::optional<gid_t> groupOfFile(const QString& path) {
  struct stat info {};
  if (::stat(QFile::encodeName(path).constData(), &info) != 0) return std::nullopt;
  return info.st_gid;
}

// getgrnam returns null when the system has no such group, which hint() turns into a skip rather
// than a failure.
std::optional<gid_t> dialoutGroup() {
  const struct group* dialout = ::getgrnam("dialout");
  return dialout ? std::optional<gid_t>(dialout->gr_gid) : std::nullopt;
}

}  // namespace

class SerialAccessTest : public QObject {
  Q_OBJECT

 private slots:
  // Plain files are enough because the match goes by name. ttyS0 and tty are left out, and the
  // result is sorted although the files are created in another order.
  void nodesAreTheUsbSerialOnes() {
    QTemporaryDir dev;
    for (const char* name : {"ttyUSB1", "ttyS0", "ttyACM0", "ttyUSB0", "tty"}) {
      QFile node(dev.filePath(QLatin1String(name)));
      QVERIFY(node.open(QIODevice::WriteOnly));
    }
    QCOMPARE(
        nemora::serialDeviceNodes(dev.path()),
        (QStringList{dev.filePath("ttyACM0"), dev.filePath("ttyUSB0"), dev.filePath("ttyUSB1")}));
  }

  void hint_data() {
    QTest::addColumn<bool>("withNode");  // a ttyUSB0 node, or none at all
    QTest::addColumn<bool>("root");
    QTest::addColumn<bool>("inGroup");  // the process holds the devices' group
    QTest::addColumn<bool>("lacksAccess");

    QTest::newRow("a node of one of the user's groups") << true << false << true << false;
    QTest::newRow("a node of another group") << true << false << false << true;
    QTest::newRow("root outside the node's group") << true << true << false << false;
    QTest::newRow("no node, a member of dialout") << false << false << true << false;
    QTest::newRow("no node, outside dialout") << false << false << false << true;
    QTest::newRow("no node, root") << false << true << false << false;
  }

  // Each row picks the devices' group in one of two ways: from a ttyUSB0 node in the temporary
  // folder, or, with the folder empty, from the system's dialout group. It then checks a made-up
  // process against that group, so the test's own user does not matter.
  void hint() {
    QFETCH(bool, withNode);
    QFETCH(bool, root);
    QFETCH(bool, inGroup);

    QTemporaryDir dev;
    if (withNode) {
      QFile node(dev.filePath(QStringLiteral("ttyUSB0")));
      QVERIFY(node.open(QIODevice::WriteOnly));
    }
    // The node's group is whatever group this process creates files with:
    // no privilege is needed to give it.
    const std::optional<gid_t> expected =
        withNode ? groupOfFile(dev.filePath(QStringLiteral("ttyUSB0"))) : dialoutGroup();
    if (!expected) QSKIP("this system has no group named dialout");
    const std::optional<gid_t> group =
        nemora::serialDeviceGroup(nemora::serialDeviceNodes(dev.path()));
    QCOMPARE(group, expected);

    // The two groups differ from the expected one by construction: for 20 they are 21 and 22, so
    // the process is outside until the next line adds 20.
    ProcessCredentials credentials{root ? 0 : kUser, {*expected + 1, *expected + 2}};
    if (inGroup) credentials.groups.push_back(*expected);
    QTEST(nemora::lacksGroup(credentials, group), "lacksAccess");
  }

  // The hint names the group, so one without a name is no group to join.
  void groupsByName() {
    QCOMPARE(nemora::groupName(0), std::optional<QString>(QStringLiteral("root")));
    const gid_t unnamed = 4242424242u;
    if (::getgrgid(unnamed)) QSKIP("this system has a group of the unlikely id 4242424242");
    QCOMPARE(nemora::groupName(unnamed), std::optional<QString>());
  }

  void aGroupThatCannotBeToldIsNotHeldAgainstTheUser() {
    // With no group known there is nothing to compare, so even a process with an empty group list
    // is not said to lack it.
    QVERIFY(!nemora::lacksGroup(ProcessCredentials{kUser, {}}, std::nullopt));
  }

  // The effective ids are expected, since those decide access. The last check uses kUser in place
  // of the real user, because root would pass whatever its groups.
  void processCredentialsAreTheProcesssOwn() {
    const ProcessCredentials credentials = nemora::processCredentials();
    QCOMPARE(credentials.user, ::geteuid());
    QVERIFY(std::find(credentials.groups.begin(), credentials.groups.end(), ::getegid()) !=
            credentials.groups.end());
    // A process is never told it lacks its own group.
    QVERIFY(!nemora::lacksGroup(ProcessCredentials{kUser, credentials.groups}, ::getegid()));
  }

  void uploaderLog_data() {
    QTest::addColumn<QString>("log");
    QTest::addColumn<bool>("denied");

    const QString before = QStringLiteral(
        "avrdude: Version 7.1\n"
        "         Using Port                    : /dev/ttyUSB0\n"
        "         Using Programmer              : arduino\n");
    const QString after = QStringLiteral(
        "avrdude main() error: unable to open programmer arduino on port /dev/ttyUSB0\n\n"
        "avrdude done.  Thank you.\n\n");
    // The positive case: failure to open the port and Permission denied, at the end of one line,
    // with the uploader's other output around it.
    QTest::newRow("avrdude 7.1")
        << before +
               QStringLiteral(
                   "avrdude ser_open() OS error: cannot open port /dev/ttyUSB0: "
                   "Permission denied\n") +
               after
        << true;
    QTest::newRow("older avrdude")
        << QStringLiteral(
               "avrdude: ser_open(): can't open device \"/dev/ttyUSB0\": Permission denied\n")
        << true;
    // The carriage return stands between the message and the line feed, so a match tied to the end
    // of the line has to allow for it.
    QTest::newRow("line ending of another system")
        << QStringLiteral(
               "avrdude ser_open() OS error: cannot open port /dev/ttyACM0: Permission denied\r\n")
        << true;
    QTest::newRow("a port in use")
        << before +
               QStringLiteral(
                   "avrdude ser_open() OS error: cannot open port /dev/ttyUSB0: "
                   "Device or resource busy\n") +
               after
        << false;
    QTest::newRow("a port that is gone")
        << QStringLiteral(
               "avrdude ser_open() OS error: cannot open port /dev/ttyUSB0: No such "
               "file or directory\n")
        << false;
    // Permission denied alone is not enough; the line has to be about opening the port.
    QTest::newRow("another file denied")
        << QStringLiteral(
               "avrdude: can't open config file \"/x/avrdude.conf\": Permission denied\n")
        << false;
    // Both phrases occur, but on separate lines, so a search across the whole log would wrongly
    // match.
    QTest::newRow("the words on two lines")
        << QStringLiteral(
               "avrdude ser_open() OS error: cannot open port /dev/ttyUSB0\n"
               "Permission denied\n")
        << false;
    QTest::newRow("a clean write")
        << before + QStringLiteral("avrdude: 7966 bytes of flash written\n") << false;
  }

  void uploaderLog() {
    QFETCH(QString, log);
    // QTEST compares with the denied column directly, so that column needs no QFETCH.
    QTEST(nemora::logShowsSerialPortAccessDenied(log), "denied");
  }
};

QTEST_GUILESS_MAIN(SerialAccessTest)
#include "tst_serial_access.moc"
