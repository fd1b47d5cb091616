// One running copy per working directory: the first copy holds the lock in
// its private working directory, a second copy is told who holds it and
// changes nothing, the lock goes at the end, and a copy that was killed
// leaves nothing that blocks the next one.
#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <cstdio>
#include <memory>
#include <optional>

#include "payload_test_support.h"
#include "run_lock.h"
#include "stdout_capture.h"

using nemora::RunLock;
using payload_test::readFile;

namespace {

// The child takes the lock in the temporary directory that follows the flag,
// says so, and holds it until it is killed.
const char kHolderFlag[] = "--hold-lock";

int holdLock(const QString& tempDir) {
  const RunLock lock(nemora::makeUploaderLayout(tempDir, nemora::kWorkingFolderName));
  if (lock.state() != RunLock::State::Held) return 1;
  std::puts("held");
  std::fflush(stdout);
  return QCoreApplication::exec();
}

}  // namespace

class RunLockTest : public QObject {
  Q_OBJECT

 private:
  QString lockFile() const { return layout_.pathOf(nemora::kRunLockFileName); }

  std::unique_ptr<QTemporaryDir> temp_;
  nemora::UploaderLayout layout_;

 private slots:
  void init() {
    temp_ = std::make_unique<QTemporaryDir>();
    QVERIFY(temp_->isValid());
    layout_ = nemora::makeUploaderLayout(temp_->path(), nemora::kWorkingFolderName);
  }

  void firstCopyHoldsTheLockInItsPrivateWorkingDirectory() {
    const RunLock lock(layout_);
    QCOMPARE(lock.state(), RunLock::State::Held);
    QVERIFY(QFileInfo(lockFile()).isFile());
    const QFileInfo workingDirectory(layout_.workingDirectory);
    QVERIFY(workingDirectory.isDir());
    QCOMPARE(
        workingDirectory.permissions() & (QFile::WriteGroup | QFile::WriteOther | QFile::ReadOther),
        QFileDevice::Permissions());
  }

  void secondCopyIsToldWhoHoldsItAndChangesNothing() {
    const RunLock first(layout_);
    QCOMPARE(first.state(), RunLock::State::Held);
    const QByteArray held = readFile(lockFile());
    const QDateTime modified = QFileInfo(lockFile()).lastModified();

    const RunLock second(layout_);
    QCOMPARE(second.state(), RunLock::State::HeldElsewhere);
    QCOMPARE(second.holder(), QCoreApplication::applicationPid());
    QCOMPARE(readFile(lockFile()), held);
    QCOMPARE(QFileInfo(lockFile()).lastModified(), modified);
  }

  void aLockIsNeverTooOldWhileItsHolderRuns() {
    const RunLock first(layout_);
    QFile file(lockFile());
    QVERIFY(file.open(QIODevice::ReadOnly));
    QVERIFY(file.setFileTime(QDateTime::currentDateTime().addDays(-1),
                             QFileDevice::FileModificationTime));
    file.close();
    QCOMPARE(RunLock(layout_).state(), RunLock::State::HeldElsewhere);
  }

  // Another program with a working folder of its own (the command-line
  // updater beside the wizard) neither blocks nor is blocked.
  void eachWorkingFolderHasALockOfItsOwn() {
    const RunLock wizard(layout_);
    QCOMPARE(wizard.state(), RunLock::State::Held);
    const RunLock other(
        nemora::makeUploaderLayout(temp_->path(), QStringLiteral("Nemora01FirmwareFlash")));
    QCOMPARE(other.state(), RunLock::State::Held);
    QCOMPARE(RunLock(layout_).state(), RunLock::State::HeldElsewhere);
  }

  // A working folder that is not the user's own gives no lock, and says why.
  void aRefusedWorkingFolderSaysWhyThereIsNoLock() {
#ifdef Q_OS_WIN
    QSKIP("Folder modes are POSIX's");
#else
    QVERIFY(QDir().mkpath(layout_.workingDirectory));
    QVERIFY(QFile::setPermissions(layout_.workingDirectory,
                                  QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner |
                                      QFile::WriteOther | QFile::ReadOther | QFile::ExeOther));
    test_support::StdoutCapture quiet;
    const RunLock lock(layout_);
    quiet.finish();
    QCOMPARE(lock.state(), RunLock::State::Unavailable);
    QVERIFY2(lock.unavailableBecause().contains(QStringLiteral("writable by group or others")),
             qPrintable(lock.unavailableBecause()));
#endif
  }

  void theLockGoesWithItsHolder() {
    std::optional<RunLock> first(std::in_place, layout_);
    QCOMPARE(first->state(), RunLock::State::Held);
    first.reset();
    QVERIFY(!QFileInfo::exists(lockFile()));
    QCOMPARE(RunLock(layout_).state(), RunLock::State::Held);
  }

  // A copy that was killed left its lock, and the system has given its
  // process number to the next copy: that lock names a running process.
  void aLockLeftUnderThisCopysOwnProcessNumberIsTakenOver() {
    QByteArray left;
    {
      const RunLock earlier(layout_);
      QCOMPARE(earlier.state(), RunLock::State::Held);
      left = readFile(lockFile());
    }
    QFile file(lockFile());
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(left), left.size());
    file.close();

    test_support::StdoutCapture quiet;
    const RunLock next(layout_);
    QCOMPARE(next.state(), RunLock::State::Held);
    QVERIFY(quiet.finish().debugLines().isEmpty());
  }

  void aKilledHolderDoesNotBlockTheNextCopy() {
    QProcess holder;
    holder.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    holder.start(QCoreApplication::applicationFilePath(),
                 {QString::fromLatin1(kHolderFlag), temp_->path()});
    QVERIFY(holder.waitForStarted());
    QByteArray said;
    QTRY_VERIFY_WITH_TIMEOUT((said += holder.readAllStandardOutput()).contains("held"), 20000);
    QCOMPARE(RunLock(layout_).state(), RunLock::State::HeldElsewhere);

    holder.kill();  // no chance to let go: SIGKILL, TerminateProcess
    QVERIFY(holder.waitForFinished(20000));
    QVERIFY(QFileInfo::exists(lockFile()));

    test_support::StdoutCapture quiet;
    const RunLock next(layout_);
    QCOMPARE(next.state(), RunLock::State::Held);
    QVERIFY(quiet.finish().debugLines().isEmpty());
  }
};

int main(int argc, char** argv) {
  QCoreApplication application(argc, argv);
  const QStringList arguments = QCoreApplication::arguments();
  const auto flag = arguments.indexOf(QString::fromLatin1(kHolderFlag));
  if (flag >= 0 && flag + 1 < arguments.size()) return holdLock(arguments.at(flag + 1));
  RunLockTest test;
  QTEST_SET_MAIN_SOURCE_PATH
  return QTest::qExec(&test, argc, argv);
}

#include "tst_run_lock.moc"
