#include <windows.h>

#include <QMetaObject>

#include "console.h"
#include "stop_signals.h"

namespace nemora::flash {

namespace {

// The handler runs on a thread that the system starts, at any moment, also
// while the object goes: it reaches the object only under this lock, which
// it holds in shared mode for as long as it runs, and the destructor takes
// it exclusively, so that it waits for a handler that is running.
SRWLOCK handOver = SRWLOCK_INIT;
StopSignals* receiver = nullptr;
// Set once the run has ended: a console that is closing ends the process
// when the handler returns, so the handler waits for the run first.
HANDLE runEndedEvent = nullptr;
// The longest the system lets a closing console wait is about five seconds.
constexpr DWORD kCloseWaitMs = 4500;

QString requestName(DWORD type) {
  switch (type) {
    case CTRL_C_EVENT:
      return QStringLiteral("Ctrl-C");
    case CTRL_BREAK_EVENT:
      return QStringLiteral("Ctrl-Break");
    default:
      break;
  }
  return QStringLiteral("the console's close");
}

BOOL WINAPI onConsoleEvent(DWORD type) {
  AcquireSRWLockShared(&handOver);
  StopSignals* const target = receiver;
  if (target) {
    // Queued to the object's own thread; the event goes with the object
    // should the object go first.
    QMetaObject::invokeMethod(
        target, [target, name = requestName(type)] { target->arrived(name); },
        Qt::QueuedConnection);
    if (type != CTRL_C_EVENT && type != CTRL_BREAK_EVENT) {
      WaitForSingleObject(runEndedEvent, kCloseWaitMs);
      // The process ends when the handler returns, before main's owners do
      // their part.
      restoreConsole();
    }
  }
  ReleaseSRWLockShared(&handOver);
  return target ? TRUE : FALSE;
}

}  // namespace

StopSignals::StopSignals() {
  AcquireSRWLockExclusive(&handOver);
  runEndedEvent = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  receiver = this;
  ReleaseSRWLockExclusive(&handOver);
  SetConsoleCtrlHandler(onConsoleEvent, TRUE);
}

StopSignals::~StopSignals() {
  SetConsoleCtrlHandler(onConsoleEvent, FALSE);
  // A handler that waits for the run's end need wait no longer.
  runEnded();
  AcquireSRWLockExclusive(&handOver);
  receiver = nullptr;
  if (runEndedEvent) CloseHandle(runEndedEvent);
  runEndedEvent = nullptr;
  ReleaseSRWLockExclusive(&handOver);
}

void StopSignals::arrived(const QString& name) {
  if (!requested_.isEmpty()) return;
  requested_ = name;
  emit stopRequested(name);
}

void StopSignals::runEnded() {
  if (runEndedEvent) SetEvent(runEndedEvent);
}

}  // namespace nemora::flash
