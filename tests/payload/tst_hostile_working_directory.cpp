// A working directory that another user could control is refused, by
// staging, by decryptFile and by the lock of one running copy alike, and
// nothing is written through it.

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

#include "asset_staging.h"
#include "bundle_fixture.h"
#include "decrypt_file.h"
#include "file_cryptor.h"
#include "payload_test_support.h"
#include "run_lock.h"
#include "stdout_capture.h"

using namespace payload_test;
using test_support::StdoutCapture;

namespace {

enum class Hostility {
  LinkedWorkingDirectory,
  LinkedUploaderDirectory,
  ForeignWorkingDirectory,
  WorldWritableWorkingDirectory,
  GroupWritableUploaderDirectory,
  LinkedOutputFile,
};

enum class Operation { Staging, Decryption, Locking };

const auto kPrivate = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner;

// Every entry below root with its content, without following links.
QMap<QString, QByteArray> snapshot(const QString& root) {
  QMap<QString, QByteArray> entries;
  QDirIterator it(root, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                  QDirIterator::Subdirectories);
  while (it.hasNext()) {
    const QFileInfo info(it.next());
    entries.insert(info.filePath(), info.isSymLink() ? "link to " + info.symLinkTarget().toUtf8()
                                    : info.isFile()  ? readFile(info.filePath())
                                                     : QByteArray("directory"));
  }
  return entries;
}

}  // namespace

Q_DECLARE_METATYPE(Hostility)
Q_DECLARE_METATYPE(Operation)

class TestHostileWorkingDirectory : public QObject {
  Q_OBJECT

 private slots:
  void init();
  void cleanup();
  void isRefused_data();
  void isRefused();

 private:
  QString temp(const QString& name) const { return temp_->path() + QLatin1Char('/') + name; }
  QString working(const QString& name) const {
    return temp(QStringLiteral("Nemora01FirmwareUpdater/") + name);
  }
  // Makes the working directory and "avrdude/" below it, both private.
  bool makeWorkingDirectory() const {
    return QDir().mkpath(working(QStringLiteral("avrdude"))) &&
           QFile::setPermissions(working(QString()), kPrivate) &&
           QFile::setPermissions(working(QStringLiteral("avrdude")), kPrivate);
  }

  std::unique_ptr<QTemporaryDir> temp_;
  std::unique_ptr<BundleFixture> bundle_;
  nemora::UploaderLayout layout_;
};

void TestHostileWorkingDirectory::init() {
  temp_ = std::make_unique<QTemporaryDir>();
  bundle_ = std::make_unique<BundleFixture>();
  QVERIFY(temp_->isValid());
  QVERIFY(bundle_->fill(64));
  layout_ = nemora::makeUploaderLayout(temp_->path());
}

void TestHostileWorkingDirectory::cleanup() {
  // A directory handed to another user must be ours again to be removed.
  QProcess::execute(QStringLiteral("chown"),
                    {QStringLiteral("-R"), QStringLiteral("0"), temp_->path()});
  bundle_.reset();
  temp_.reset();
}

void TestHostileWorkingDirectory::isRefused_data() {
  QTest::addColumn<Hostility>("hostility");
  QTest::addColumn<Operation>("operation");
  QTest::addColumn<QString>("refusal");  // empty: a refused link at the file itself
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
      {"linked output file", Hostility::LinkedOutputFile, "", "", false},
  };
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
  }
}

void TestHostileWorkingDirectory::isRefused() {
  QFETCH(Hostility, hostility);
  QFETCH(Operation, operation);
  QFETCH(QString, refusal);
  QFETCH(QString, directory);

  // What the other user controls: a folder of theirs, or the file that
  // their link points to.
  const QString theirs = temp(QStringLiteral("theirs"));
  QVERIFY(QDir().mkpath(theirs + QStringLiteral("/avrdude")));
  QVERIFY(writeFile(theirs + QStringLiteral("/victim"), "their file"));
  const QString payload = QStringLiteral("avrdude/avrdude.enc");

  switch (hostility) {
    case Hostility::LinkedWorkingDirectory:
      QVERIFY(QFile::link(theirs, working(QString()).chopped(1)));
      break;
    case Hostility::LinkedUploaderDirectory:
      QVERIFY(QDir().mkpath(working(QString())));
      QVERIFY(QFile::setPermissions(working(QString()), kPrivate));
      QVERIFY(QFile::link(theirs + QStringLiteral("/avrdude"), working(QStringLiteral("avrdude"))));
      break;
    case Hostility::ForeignWorkingDirectory:
      QVERIFY(makeWorkingDirectory());
      if (QProcess::execute(QStringLiteral("chown"), {QStringLiteral("-R"), QStringLiteral("4321"),
                                                      working(QString())}) != 0) {
        QSKIP("handing a directory to another user needs root");
      }
      break;
    case Hostility::WorldWritableWorkingDirectory:
      QVERIFY(makeWorkingDirectory());
      QVERIFY(QFile::setPermissions(
          working(QString()), kPrivate | QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup |
                                  QFile::ReadOther | QFile::WriteOther | QFile::ExeOther));
      break;
    case Hostility::GroupWritableUploaderDirectory:
      QVERIFY(makeWorkingDirectory());
      QVERIFY(QFile::setPermissions(working(QStringLiteral("avrdude")),
                                    kPrivate | QFile::ReadGroup | QFile::WriteGroup));
      break;
    case Hostility::LinkedOutputFile: {
      QVERIFY(makeWorkingDirectory());
      const QString written = operation == Operation::Staging
                                  ? QStringLiteral("avrdude/Nemora01_V1100.enc")
                                  : QStringLiteral("avrdude/avrdude.conf");
      QVERIFY(QFile::link(theirs + QStringLiteral("/victim"), working(written)));
      break;
    }
  }
  // The payload to decrypt is reachable in every case, also through a link,
  // so that only the refusal stops the decryption.
  const QString payloadHome = QFileInfo(working(QStringLiteral("avrdude"))).isDir()
                                  ? working(payload)
                                  : theirs + QLatin1Char('/') + payload;
  if (operation == Operation::Decryption) {
    const nemora::FileCryptor build(nemora::FileCryptor::makeIV(), nemora::FileCryptor::makeKey(),
                                    QString());
    QVERIFY(writeFile(payloadHome, build.encryptBytes("plain configuration")));
  }
  const auto before = snapshot(temp_->path());

  QString failure;
  if (operation == Operation::Locking) {
    // The copy runs without the lock, as it would without staging; it says why.
    StdoutCapture capture;
    const nemora::RunLock lock(layout_);
    QCOMPARE(lock.state(), nemora::RunLock::State::Unavailable);
    const QStringList lines = capture.finish().debugLines();
    QCOMPARE(lines.size(), 1);
    const QString prefix = QStringLiteral("Running without the lock of one copy at a time: ");
    QVERIFY2(lines[0].startsWith(prefix), qPrintable(lines[0]));
    failure = lines[0].mid(prefix.size());
  } else {
    StdoutCapture capture;
    QFuture<void> done = operation == Operation::Staging
                             ? nemora::copyAssetsToWorkingDirectory(bundle_->bundle(), layout_)
                             : QFuture<void>(nemora::decryptFile(
                                   layout_, payload, QStringLiteral("avrdude/avrdude.conf")));
    const bool finished = waitFor(done);
    capture.finish();
    QVERIFY(finished);
    failure = failureOf(done);
  }
  if (refusal.isEmpty()) {
    QVERIFY2(failure.contains(QStringLiteral("it is a symbolic link")), qPrintable(failure));
  } else {
    QCOMPARE(
        failure,
        QStringLiteral("Refusing to use the directory \"%1\": %2").arg(temp(directory), refusal));
  }

  // Nothing changed but what a refused link leaves: staging copies the rows
  // before the linked one into the safe directory.
  auto after = snapshot(temp_->path());
  if (hostility == Hostility::LinkedOutputFile && operation == Operation::Staging) {
    QVERIFY(after.remove(working(QStringLiteral("avrdude/avrdude"))) == 1);
  }
  QCOMPARE(after, before);
}

QTEST_GUILESS_MAIN(TestHostileWorkingDirectory)
#include "tst_hostile_working_directory.moc"
