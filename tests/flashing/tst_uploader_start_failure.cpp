// Why the system refused to start the uploader, told from QProcess's message
// for the failed start: the system's error codes that mean the PC's
// security settings refused it, and the messages that QProcess gives for
// them. Built for Windows too (tests/windows/cross), where the Win32 rows
// apply.
#include <QProcess>
#include <QTest>

#include "uploader_start_failure.h"

#ifdef Q_OS_WIN
#include <windows.h>
#else
#include <cerrno>
#endif

using nemora::StartFailure;

class UploaderStartFailureTest : public QObject {
  Q_OBJECT

 private slots:
  void cause_data() {
    QTest::addColumn<int>("code");
    QTest::addColumn<StartFailure>("cause");
    QTest::addColumn<bool>("security");
#ifdef Q_OS_WIN
    QTest::newRow("Smart App Control") << 4551 << StartFailure::BlockedByPolicy << true;
    QTest::newRow("Smart App Control's reputation check")
        << 4556 << StartFailure::BlockedByPolicy << true;
    QTest::newRow("AppLocker or a software restriction policy")
        << 1260 << StartFailure::BlockedByPolicy << true;
    QTest::newRow("antivirus: infected") << 225 << StartFailure::BlockedByAntivirus << true;
    QTest::newRow("antivirus: deleted") << 226 << StartFailure::BlockedByAntivirus << true;
    QTest::newRow("access denied")
        << int(ERROR_ACCESS_DENIED) << StartFailure::AccessDenied << true;
    QTest::newRow("the file is gone")
        << int(ERROR_FILE_NOT_FOUND) << StartFailure::FileGone << true;
    QTest::newRow("not a program") << int(ERROR_BAD_EXE_FORMAT) << StartFailure::Other << false;
    QTest::newRow("no memory") << int(ERROR_NOT_ENOUGH_MEMORY) << StartFailure::Other << false;
#else
    QTest::newRow("a folder mounted noexec") << EACCES << StartFailure::AccessDenied << true;
    QTest::newRow("a security module") << EPERM << StartFailure::AccessDenied << true;
    QTest::newRow("the file is gone") << ENOENT << StartFailure::FileGone << true;
    QTest::newRow("not a program") << ENOEXEC << StartFailure::Other << false;
    QTest::newRow("no memory") << ENOMEM << StartFailure::Other << false;
#endif
  }

  // As QProcess words it, in English and with Qt's Japanese translation of
  // its own part; the system's part is the system's.
  void cause() {
    QFETCH(int, code);
    QFETCH(StartFailure, cause);
    QFETCH(bool, security);
    const QString system = qt_error_string(code);
    for (const QString& message : {QStringLiteral("Process failed to start: ") + system,
                                   QStringLiteral("プロセスの起動に失敗しました: ") + system}) {
      QCOMPARE(nemora::startFailureCause(message), cause);
    }
    QCOMPARE(nemora::isSecurityRefusal(cause), security);
  }

  void unknownMessagesTellNothing() {
    QCOMPARE(nemora::startFailureCause(QString()), StartFailure::Other);
    QCOMPARE(nemora::startFailureCause(QStringLiteral("Process failed to start: ")),
             StartFailure::Other);
    QCOMPARE(nemora::startFailureCause(QStringLiteral("The uploader went away.")),
             StartFailure::Other);
  }

  // The real thing: a program that is not there.
  void aMissingProgram() {
    QProcess process;
    process.setProgram(QStringLiteral("./no-such-uploader-here"));
    process.start();
    QVERIFY(!process.waitForStarted());
    QCOMPARE(process.error(), QProcess::FailedToStart);
    QCOMPARE(nemora::startFailureCause(process.errorString()), StartFailure::FileGone);
  }
};

QTEST_GUILESS_MAIN(UploaderStartFailureTest)
#include "tst_uploader_start_failure.moc"
