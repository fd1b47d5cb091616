// A working directory that another user could control is refused, by
// staging, by decryptFile, by the lock of one running copy and by the removal
// of the decrypted files alike, and nothing is written or removed through it.
// Whatever lies at an output's name in our own directory is replaced, never
// opened: nothing outside the folder changes and nothing blocks. Removing a
// decrypted file removes the entry at its name alone.

#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <cerrno>
#include <csignal>
#include <memory>

#include "asset_staging.h"
#include "bundle_fixture.h"
#include "decrypt_file.h"
#include "decrypted_payloads.h"
#include "file_cryptor.h"
#include "payload_test_support.h"
#include "run_lock.h"
#include "stdout_capture.h"

using namespace payload_test;
using test_support::StdoutCapture;

namespace {

// The ways in which the working directory, or "avrdude/" below it, can be in another user's hands:
// reached through a link, owned by someone else, or writable by group or others. isRefused builds
// each of them on disk in its switch, so a new value needs a case there and a row in
// isRefused_data.
enum class Hostility {
  LinkedWorkingDirectory,
  LinkedUploaderDirectory,
  ForeignWorkingDirectory,
  WorldWritableWorkingDirectory,
  GroupWritableUploaderDirectory,
};

// The operations that must check the directories before they touch them:
// copyAssetsToWorkingDirectory, decryptFile, the RunLock constructor and removeDecryptedPayloads.
enum class Operation { Staging, Decryption, Locking, Removal };

// What lies at an output's name before the operation.
enum class Planted {
  SymbolicLink,  // to a file of theirs
  HardLink,      // to a file of theirs
  Fifo,          // whose reader would get the output, and whose open blocks
  DeviceNode,    // /dev/null
  Script,        // a program of theirs in the uploader's place
};

// An open() that waits for a FIFO's reader is cut short by this alarm, so
// that the test fails instead of hanging.
volatile std::sig_atomic_t alarmRang = 0;
// A signal can arrive at nearly any point of the program, so the handler does no more than set a
// flag of the type that a handler may write.
void ringAlarm(int) { alarmRang = 1; }

// Mode 0700, which gives group and others no access.
const auto kPrivate = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner;

// Every entry below root with its content, without following links.
QMap<QString, QByteArray> snapshot(const QString& root) {
  // Keyed by path, so two snapshots compare equal whatever order the entries were listed in, and
  // an added, missing or changed entry makes them differ. Modes, owners and times are not
  // recorded.
  QMap<QString, QByteArray> entries;
  // Hidden adds names with a leading dot; System adds FIFOs, device nodes and broken links.
  // Without them something left behind could go unseen.
  QDirIterator it(root, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                  QDirIterator::Subdirectories);
  while (it.hasNext()) {
    const QFileInfo info(it.next());
    // The link test has to come first, because isFile() follows links and the target's content
    // would be recorded in place of the link. Whatever is neither a link nor a regular file is
    // noted as "directory" and not opened, so a FIFO cannot block the listing.
    entries.insert(info.filePath(), info.isSymLink() ? "link to " + info.symLinkTarget().toUtf8()
                                    : info.isFile()  ? readFile(info.filePath())
                                                     : QByteArray("directory"));
  }
  return entries;
}

}  // namespace

// QTest::addColumn and QFETCH need a metatype for the column's type. The macro specialises a Qt
// template and so has to stand outside the unnamed namespace.
Q_DECLARE_METATYPE(Hostility)
Q_DECLARE_METATYPE(Operation)
Q_DECLARE_METATYPE(Planted)

class TestHostileWorkingDirectory : public QObject {
  Q_OBJECT

 private slots:
  void init();
  void cleanup();
  void isRefused_data();
  void isRefused();
  void plantedEntryIsReplaced_data();
  void plantedEntryIsReplaced();
  void plantedEntryIsRemovedItself_data();
  void plantedEntryIsRemovedItself();

 private:
  QString temp(const QString& name) const { return temp_->path() + QLatin1Char('/') + name; }
  QString working(const QString& name) const {
    // The folder name must be the same as nemora::kWorkingFolderName, from which init() makes
    // layout_; otherwise the tests would prepare one folder and the operations use another. With
    // an empty name the result ends in a slash.
    return temp(QStringLiteral("Nemora01FirmwareUpdater/") + name);
  }
  // Makes the working directory and "avrdude/" below it, both private.
  bool makeWorkingDirectory() const {
    // mkpath leaves the modes to the umask, so they are set afterwards. Under a umask of 002 the
    // directories would be group-writable and refused for a reason that the test did not mean.
    return QDir().mkpath(working(QStringLiteral("avrdude"))) &&
           QFile::setPermissions(working(QString()), kPrivate) &&
           QFile::setPermissions(working(QStringLiteral("avrdude")), kPrivate);
  }

  std::unique_ptr<QTemporaryDir> temp_;
  std::unique_ptr<BundleFixture> bundle_;
  // Holds paths below temp_, so init() has to make it anew after each new temporary directory.
  nemora::UploaderLayout layout_;
};

void TestHostileWorkingDirectory::init() {
  temp_ = std::make_unique<QTemporaryDir>();
  bundle_ = std::make_unique<BundleFixture>();
  QVERIFY(temp_->isValid());
  QVERIFY(bundle_->fill(64));
  // The working directory itself does not exist yet. Each test makes it in the shape that it
  // needs, which for one row of isRefused is a link at that very name.
  layout_ = nemora::makeUploaderLayout(temp_->path(), nemora::kWorkingFolderName);
}

void TestHostileWorkingDirectory::cleanup() {
  // A directory handed to another user must be ours again to be removed.
  QProcess::execute(QStringLiteral("chown"),
                    {QStringLiteral("-R"), QStringLiteral("0"), temp_->path()});
  // Without root the chown above fails, but then no directory was given away either, because
  // isRefused skips its row when it cannot do so. The temporary directory is removed with its
  // whole tree, so it must go after the chown.
  bundle_.reset();
  temp_.reset();
}

void TestHostileWorkingDirectory::isRefused_data() {
  QTest::addColumn<Hostility>("hostility");
  QTest::addColumn<Operation>("operation");
  QTest::addColumn<QString>("refusal");
  QTest::addColumn<QString>("directory");

  const struct {
    const char* name;
    Hostility hostility;
    const char* refusal;
    const char* directory;
    // The lock lies in the working directory itself.
    bool concernsLock;
  } cases[] = {
      {"linked working directory", Hostility::LinkedWorkingDirectory, "it is a symbolic link",
       "Nemora01FirmwareUpdater", true},
      {"linked uploader directory", Hostility::LinkedUploaderDirectory, "it is a symbolic link",
       "Nemora01FirmwareUpdater/avrdude", false},
      {"working directory of another owner", Hostility::ForeignWorkingDirectory,
       "it is owned by another user", "Nemora01FirmwareUpdater", true},
      {"world-writable working directory", Hostility::WorldWritableWorkingDirectory,
       "it is writable by group or others", "Nemora01FirmwareUpdater", true},
      {"group-writable uploader directory", Hostility::GroupWritableUploaderDirectory,
       "it is writable by group or others", "Nemora01FirmwareUpdater/avrdude", false},
  };
  // Five cases with staging, decryption and removal make 15 rows, and the three that concern the
  // lock add one each, 18 in all. The cases of the uploader directory have no locking row, because
  // the directory that holds the lock is in order there.
  for (const auto& c : cases) {
    QTest::addRow("%s, staging", c.name)
        << c.hostility << Operation::Staging << QString::fromUtf8(c.refusal)
        << QString::fromUtf8(c.directory);
    QTest::addRow("%s, decryption", c.name)
        << c.hostility << Operation::Decryption << QString::fromUtf8(c.refusal)
        << QString::fromUtf8(c.directory);
    if (c.concernsLock) {
      QTest::addRow("%s, locking", c.name)
          << c.hostility << Operation::Locking << QString::fromUtf8(c.refusal)
          << QString::fromUtf8(c.directory);
    }
    QTest::addRow("%s, removal", c.name)
        << c.hostility << Operation::Removal << QString::fromUtf8(c.refusal)
        << QString::fromUtf8(c.directory);
  }
}

// Builds the hostile directory, puts within reach what the operation would use, takes a snapshot
// and runs the operation. Then two things must hold: the refusal names the right directory and
// reason, and the tree is as it was.
void TestHostileWorkingDirectory::isRefused() {
  QFETCH(Hostility, hostility);
  QFETCH(Operation, operation);
  QFETCH(QString, refusal);
  QFETCH(QString, directory);

  // What the other user controls: a folder of theirs with a file in it.
  const QString theirs = temp(QStringLiteral("theirs"));
  QVERIFY(QDir().mkpath(theirs + QStringLiteral("/avrdude")));
  QVERIFY(writeFile(theirs + QStringLiteral("/victim"), "their file"));
  const QString payload = QStringLiteral("avrdude/avrdude.enc");

  switch (hostility) {
    case Hostility::LinkedWorkingDirectory:
      // chopped(1) takes off the trailing slash, since a link cannot be made at a name that ends
      // in one.
      QVERIFY(QFile::link(theirs, working(QString()).chopped(1)));
      break;
    case Hostility::LinkedUploaderDirectory:
      // The outer directory is real and private, so the link below it is the one thing left to
      // refuse.
      QVERIFY(QDir().mkpath(working(QString())));
      QVERIFY(QFile::setPermissions(working(QString()), kPrivate));
      QVERIFY(QFile::link(theirs + QStringLiteral("/avrdude"), working(QStringLiteral("avrdude"))));
      break;
    case Hostility::ForeignWorkingDirectory:
      QVERIFY(makeWorkingDirectory());
      // The number only has to differ from our own user's. -R hands over "avrdude/" as well, yet
      // the expected refusal names the outer directory, so that one must be checked first.
      if (QProcess::execute(QStringLiteral("chown"), {QStringLiteral("-R"), QStringLiteral("4321"),
                                                      working(QString())}) != 0) {
        QSKIP("handing a directory to another user needs root");
      }
      break;
    case Hostility::WorldWritableWorkingDirectory:
      QVERIFY(makeWorkingDirectory());
      // Mode 0777: everyone may create, rename and remove entries here.
      QVERIFY(QFile::setPermissions(
          working(QString()), kPrivate | QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup |
                                  QFile::ReadOther | QFile::WriteOther | QFile::ExeOther));
      break;
    case Hostility::GroupWritableUploaderDirectory:
      QVERIFY(makeWorkingDirectory());
      // Mode 0760: others get nothing, so the group's write bit alone must be enough for the
      // refusal.
      QVERIFY(QFile::setPermissions(working(QStringLiteral("avrdude")),
                                    kPrivate | QFile::ReadGroup | QFile::WriteGroup));
      break;
  }
  // The payload to decrypt is reachable in every case, also through a link,
  // so that only the refusal stops the decryption.
  const QString payloadHome = QFileInfo(working(QStringLiteral("avrdude"))).isDir()
                                  ? working(payload)
                                  : theirs + QLatin1Char('/') + payload;
  // decryptFile is given no key, so the payload is sealed with the build's own makeKey() and
  // makeIV(). Without the refusal it would open and its plain text would show up in the snapshot.
  if (operation == Operation::Decryption) {
    const nemora::FileCryptor build(nemora::FileCryptor::makeIV(), nemora::FileCryptor::makeKey(),
                                    QString());
    QVERIFY(writeFile(payloadHome, build.encryptBytes("plain configuration")));
  }
  // Files at the decrypted files' names, also through a link: there is
  // something to remove in every case.
  const QStringList plainNames = {layout_.configPlain, layout_.firmwarePlain};
  if (operation == Operation::Removal) {
    for (const QString& name : plainNames) {
      QVERIFY(writeFile(QFileInfo(working(QStringLiteral("avrdude"))).isDir()
                            ? working(name)
                            : theirs + QLatin1Char('/') + name,
                        "their file"));
    }
  }
  // Taken once the payload and the files to remove are in place, so a later difference is the
  // operation's own doing.
  const auto before = snapshot(temp_->path());

  // Collects the reason from wherever the operation reports it. Removal and locking print a debug
  // line and carry on, while staging and decryption fail their future. With the line's prefix cut
  // off, all of them are held to the same text below.
  QString failure;
  if (operation == Operation::Removal) {
    // Each file stays and is named with the reason.
    StdoutCapture capture;
    nemora::removeDecryptedPayloads(layout_);
    // The lines are taken from the finished capture before the checks start, so a failing check
    // prints its message after the capture has ended.
    const QStringList lines = capture.finish().debugLines();
    QCOMPARE(lines.size(), plainNames.size());
    for (qsizetype i = 0; i < lines.size(); ++i) {
      const QString prefix = QStringLiteral("Decrypted file %1 not removed: ").arg(plainNames[i]);
      QVERIFY2(lines[i].startsWith(prefix), qPrintable(lines[i]));
      // The first file's reason is kept and the other line must repeat it, which leaves one value
      // for the comparison at the end. The lines must come in the order of plainNames,
      // configuration first.
      if (i == 0) failure = lines[i].mid(prefix.size());
      QCOMPARE(lines[i].mid(prefix.size()), failure);
    }
  } else if (operation == Operation::Locking) {
    // The copy runs without the lock, as it would without staging; it says why.
    StdoutCapture capture;
    const nemora::RunLock lock(layout_);
    // A directory that is refused does not make the constructor throw; the caller learns of it
    // through state().
    QCOMPARE(lock.state(), nemora::RunLock::State::Unavailable);
    const QStringList lines = capture.finish().debugLines();
    QCOMPARE(lines.size(), 1);
    const QString prefix = QStringLiteral("Running without the lock of one copy at a time: ");
    QVERIFY2(lines[0].startsWith(prefix), qPrintable(lines[0]));
    failure = lines[0].mid(prefix.size());
  } else {
    StdoutCapture capture;
    // Converting to QFuture<void> gives both branches of the conditional one type. The result is
    // dropped, but a stored exception is kept for failureOf.
    QFuture<void> done =
        operation == Operation::Staging
            ? QFuture<void>(nemora::copyAssetsToWorkingDirectory(bundle_->bundle(), layout_))
            : QFuture<void>(
                  nemora::decryptFile(layout_, payload, QStringLiteral("avrdude/avrdude.conf")));
    const bool finished = waitFor(done);
    capture.finish();
    // The wait's outcome was stored so that the capture could end before this check can leave the
    // function.
    QVERIFY(finished);
    failure = failureOf(done);
  }

  QCOMPARE(
      failure,
      QStringLiteral("Refusing to use the directory \"%1\": %2").arg(temp(directory), refusal));
  // "theirs" lies below temp_ as well, so this one comparison covers our side and the other
  // user's.
  QCOMPARE(snapshot(temp_->path()), before);
}

void TestHostileWorkingDirectory::plantedEntryIsReplaced_data() {
  QTest::addColumn<Operation>("operation");
  QTest::addColumn<QString>("output");
  QTest::addColumn<Planted>("planted");

  const struct {
    const char* name;
    Planted planted;
  } plants[] = {
      {"symbolic link", Planted::SymbolicLink},
      {"hard link", Planted::HardLink},
      {"FIFO", Planted::Fifo},
      {"device node", Planted::DeviceNode},
  };
  const struct {
    Operation operation;
    const char* output;
  } outputs[] = {
      {Operation::Staging, "avrdude/avrdude"},
      {Operation::Staging, "avrdude/Nemora01_V1100.enc"},
      {Operation::Staging, "avrdude/avrdude.enc"},
      {Operation::Decryption, "avrdude/avrdude.conf"},
      {Operation::Decryption, "avrdude/Nemora01_V1100.hex"},
  };
  // Five outputs with four kinds of entry make 20 rows, and the script below is the 21st.
  for (const auto& output : outputs) {
    for (const auto& plant : plants) {
      QTest::addRow("%s at %s", plant.name, output.output)
          << output.operation << QString::fromUtf8(output.output) << plant.planted;
    }
  }
  // The script is planted at the uploader's name alone, the one output here that is given execute
  // permission.
  QTest::newRow("script at avrdude/avrdude")
      << Operation::Staging << QStringLiteral("avrdude/avrdude") << Planted::Script;
}

void TestHostileWorkingDirectory::plantedEntryIsReplaced() {
  QFETCH(Operation, operation);
  QFETCH(QString, output);
  QFETCH(Planted, planted);

  QVERIFY(makeWorkingDirectory());
  const QString theirs = temp(QStringLiteral("theirs"));
  QVERIFY(QDir().mkpath(theirs));
  const QString victim = theirs + QStringLiteral("/victim");
  QVERIFY(writeFile(victim, "their file"));
  // The script would create this file if it were run, so its absence at the end shows that it was
  // not.
  const QString ran = theirs + QStringLiteral("/ran");
  const QByteArray target = QFile::encodeName(working(output));
  switch (planted) {
    case Planted::SymbolicLink:
      QVERIFY(QFile::link(victim, working(output)));
      break;
    // The name shares the victim's inode. Truncating, writing or changing the mode in place would
    // therefore reach the victim, though no link is followed.
    case Planted::HardLink:
      QVERIFY(::link(QFile::encodeName(victim).constData(), target.constData()) == 0);
      break;
    // Opening a FIFO for writing waits until someone opens it for reading. Nobody does so here, so
    // an operation that opened it would stay there until the alarm.
    case Planted::Fifo:
      QVERIFY(::mkfifo(target.constData(), 0600) == 0);
      break;
    case Planted::DeviceNode:
      if (::mknod(target.constData(), S_IFCHR | 0666, makedev(1, 3)) != 0) {
        QSKIP("making a device node needs root");
      }
      break;
    case Planted::Script:
      QVERIFY(writeFile(working(output), "#!/bin/sh\necho ran > " + QFile::encodeName(ran)));
      QVERIFY(QFile::setPermissions(working(output), kPrivate));
      break;
  }

  // Gives the payload that belongs to the output: "avrdude/Nemora01_V1100.hex" leads to
  // "avrdude/Nemora01_V1100.enc". The plain text below contains that name, so output made from the
  // wrong payload would be noticed.
  const QString payload =
      QStringLiteral("avrdude/") + QFileInfo(output).completeBaseName() + QStringLiteral(".enc");
  const QByteArray plain = "plain form of " + payload.toUtf8();
  if (operation == Operation::Decryption) {
    const nemora::FileCryptor build(nemora::FileCryptor::makeIV(), nemora::FileCryptor::makeKey(),
                                    QString());
    QVERIFY(writeFile(working(payload), build.encryptBytes(plain)));
  }
  // Covers their folder alone, since our working directory is meant to change in this test.
  const auto before = snapshot(theirs);

  struct sigaction action {};
  action.sa_handler = ringAlarm;  // without SA_RESTART: a blocked open() returns
  QVERIFY(::sigaction(SIGALRM, &action, nullptr) == 0);
  // An earlier row may have left the flag set, so it is cleared before the alarm is armed.
  // alarm(0) after the wait disarms it, so that it cannot go off in a later row.
  alarmRang = 0;
  ::alarm(10);
  StdoutCapture capture;
  QFuture<void> done =
      operation == Operation::Staging
          ? QFuture<void>(nemora::copyAssetsToWorkingDirectory(bundle_->bundle(), layout_))
          : QFuture<void>(nemora::decryptFile(layout_, payload, output));
  const bool finished = waitFor(done);
  capture.finish();
  ::alarm(0);
  // Checked ahead of the wait and the failure, so that a blocked open is reported as one and not
  // as some other error.
  QVERIFY2(!alarmRang, "the operation blocked");
  QVERIFY(finished);
  QCOMPARE(failureOf(done), QString());

  // A new private file of the output's own took the planted entry's place.
  struct stat info {};
  // lstat does not follow links, so a planted link that is still in place shows up as a link and
  // fails the check for a regular file.
  QVERIFY(::lstat(target.constData(), &info) == 0);
  QVERIFY(S_ISREG(info.st_mode));
  // A count of 1 means that no other name leads to this file; the planted hard link would give 2.
  QCOMPARE(info.st_nlink, nlink_t(1));
  const bool uploader = output == QLatin1String("avrdude/avrdude");
  // The mask 07777 takes in the setuid, setgid and sticky bits, which must be clear too. The
  // uploader has to be executable, while the other outputs need only be read and written by their
  // owner.
  QCOMPARE(info.st_mode & 07777, uploader ? 0700u : 0600u);
  // An asset's key is "assets/" and the output's name, except for the uploader, whose key has a
  // platform folder in it: "assets/avrdude/Linux/avrdude" is staged as "avrdude/avrdude".
  const QString key =
      QStringLiteral("assets/") + (uploader ? QStringLiteral("avrdude/Linux/avrdude") : output);
  QCOMPARE(readFile(working(output)),
           operation == Operation::Staging ? bundle_->asset(key) : plain);
  // Nothing is left over beside it.
  const QStringList leftovers =
      QDir(working(QStringLiteral("avrdude")))
          .entryList({QStringLiteral(".*")}, QDir::Files | QDir::Hidden | QDir::System);
  // The filter looks for names with a leading dot, and with System it also sees FIFOs and device
  // nodes, so a planted entry moved aside under such a name would be found.
  QCOMPARE(leftovers, QStringList());

  QCOMPARE(snapshot(theirs), before);
  QVERIFY(!QFileInfo::exists(ran));
}

void TestHostileWorkingDirectory::plantedEntryIsRemovedItself_data() {
  QTest::addColumn<QString>("output");
  QTest::addColumn<Planted>("planted");
  const struct {
    const char* name;
    Planted planted;
  } plants[] = {
      {"symbolic link", Planted::SymbolicLink},
      {"hard link", Planted::HardLink},
      {"FIFO", Planted::Fifo},
  };
  // Covers the two files that decryption writes, which are the ones that removal is for: 2 outputs
  // with 3 kinds of entry make 6 rows.
  for (const char* output : {"avrdude/avrdude.conf", "avrdude/Nemora01_V1100.hex"}) {
    for (const auto& plant : plants) {
      QTest::addRow("%s at %s", plant.name, output) << QString::fromUtf8(output) << plant.planted;
    }
  }
}

// What lies at a decrypted file's name goes, and nothing it leads to.
void TestHostileWorkingDirectory::plantedEntryIsRemovedItself() {
  QFETCH(QString, output);
  QFETCH(Planted, planted);

  QVERIFY(makeWorkingDirectory());
  const QString theirs = temp(QStringLiteral("theirs"));
  QVERIFY(QDir().mkpath(theirs));
  const QString victim = theirs + QStringLiteral("/victim");
  QVERIFY(writeFile(victim, "their file"));
  const QByteArray target = QFile::encodeName(working(output));
  switch (planted) {
    case Planted::SymbolicLink:
      QVERIFY(QFile::link(victim, working(output)));
      break;
    case Planted::HardLink:
      QVERIFY(::link(QFile::encodeName(victim).constData(), target.constData()) == 0);
      break;
    case Planted::Fifo:
      QVERIFY(::mkfifo(target.constData(), 0600) == 0);
      break;
    // plants[] in the _data function leaves out two values of Planted. A row added there needs a
    // case here, or it fails at this point.
    default:
      QFAIL("not a row of this table");
  }
  const auto before = snapshot(theirs);

  StdoutCapture capture;
  nemora::removeDecryptedPayloads(layout_);
  // No line means that nothing was refused or failed. Just one of the two decrypted files has an
  // entry in each row, so this also fixes that a file which is not there is passed over in
  // silence.
  QCOMPARE(capture.finish().debugLines(), QStringList());

  struct stat info {};
  // lstat looks at the name itself, so a link left in place would be found whatever became of its
  // target. ENOENT tells a missing entry from another failure, and && makes sure that errno is
  // read only after lstat has failed.
  QVERIFY(::lstat(target.constData(), &info) != 0 && errno == ENOENT);
  // For the hard link this shows that removing one name leaves the victim's content reachable
  // under its own.
  QCOMPARE(snapshot(theirs), before);
}

QTEST_GUILESS_MAIN(TestHostileWorkingDirectory)
#include "tst_hostile_working_directory.moc"
