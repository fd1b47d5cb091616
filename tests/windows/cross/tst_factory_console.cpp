// nemora01-flash's console on Windows, in a console of this program's own:
// the code pages and the output's mode that the reports change are put
// back, and a Ctrl-C reaches the run's stop object on its thread.
#include <windows.h>

#include <QSignalSpy>
#include <QtTest>

#include "console.h"
#include "stop_signals.h"

using namespace nemora::flash;

namespace {

struct Found {
  UINT input = 0;
  UINT output = 0;
  DWORD mode = 0;
};

Found now() {
  Found found{GetConsoleCP(), GetConsoleOutputCP(), 0};
  GetConsoleMode(GetStdHandle(STD_OUTPUT_HANDLE), &found.mode);
  return found;
}

}  // namespace

class TestFactoryConsole : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase();
  void restoresWhatItFound_data();
  void restoresWhatItFound();
  void ctrlCReachesTheRun();
};

void TestFactoryConsole::initTestCase() {
  // The test's standard handles are pipes: a console of its own, which the
  // reports are drawn on as on a user's.
  FreeConsole();
  QVERIFY2(AllocConsole(), qPrintable(QString::number(GetLastError())));
  const HANDLE output = CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE,
                                    FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0,
                                    nullptr);
  QVERIFY(output != INVALID_HANDLE_VALUE);
  QVERIFY(SetStdHandle(STD_OUTPUT_HANDLE, output));
  // Handlers are asked last first: this one, the first, takes a Ctrl-C that
  // comes after the stop object has gone, which would otherwise end the
  // test as it ends a program.
  QVERIFY(SetConsoleCtrlHandler([](DWORD) -> BOOL { return TRUE; }, TRUE));
}

void TestFactoryConsole::restoresWhatItFound_data() {
  QTest::addColumn<bool>("handlerFirst");
  QTest::newRow("at the owner's end") << false;
  // A closing console's handler puts it back as the process ends; the
  // owner, should it still get to go, does not undo what came after.
  QTest::newRow("by the handler, then the owner") << true;
}

void TestFactoryConsole::restoresWhatItFound() {
  QFETCH(bool, handlerFirst);
  const HANDLE output = GetStdHandle(STD_OUTPUT_HANDLE);
  QVERIFY(SetConsoleCP(932));
  QVERIFY(SetConsoleOutputCP(932));
  DWORD mode = 0;
  QVERIFY(GetConsoleMode(output, &mode));
  QVERIFY(SetConsoleMode(output, mode & ~DWORD(ENABLE_VIRTUAL_TERMINAL_PROCESSING)));
  const Found before = now();
  QCOMPARE(before.output, UINT(932));
  {
    const ConsoleRestore restore;
    const bool terminal = standardOutputIsTerminal();
    SetConsoleCP(CP_UTF8);
    QCOMPARE(GetConsoleOutputCP(), UINT(CP_UTF8));
    if (terminal) QVERIFY(now().mode & ENABLE_VIRTUAL_TERMINAL_PROCESSING);
    if (handlerFirst) {
      restoreConsole();
      QCOMPARE(now().input, before.input);
      QCOMPARE(now().output, before.output);
      QCOMPARE(now().mode, before.mode);
      SetConsoleOutputCP(CP_UTF8);
    }
  }
  const Found after = now();
  QCOMPARE(after.input, before.input);
  QCOMPARE(after.output, handlerFirst ? UINT(CP_UTF8) : before.output);
  QCOMPARE(after.mode, before.mode);
}

void TestFactoryConsole::ctrlCReachesTheRun() {
  StopSignals stops;
  QSignalSpy requested(&stops, &StopSignals::stopRequested);
  QVERIFY(GenerateConsoleCtrlEvent(CTRL_C_EVENT, 0));
  QVERIFY(requested.wait(10000));
  QCOMPARE(requested.first().first().toString(), QStringLiteral("Ctrl-C"));
  QCOMPARE(stops.requested(), QStringLiteral("Ctrl-C"));
}

QTEST_GUILESS_MAIN(TestFactoryConsole)
#include "tst_factory_console.moc"
