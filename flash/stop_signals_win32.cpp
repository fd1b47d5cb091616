#include <windows.h>

#include <QWinEventNotifier>
#include <atomic>
#include <stdexcept>

#include "console.h"
#include "stop_signals.h"

namespace nemora::flash {

namespace {

// The handler runs on a thread that the system starts, at any moment, also
// while the object goes. It calls nothing of Qt's: it leaves the request's
// type and sets an event that the object watches on its own thread. It
// reaches the handles only under this lock, which it holds in shared mode
// for as long as it runs; the destructor takes it exclusively, so that it
// waits for a handler that is running before it closes them.
SRWLOCK handOver = SRWLOCK_INIT;
HANDLE requestEvent = nullptr;
// The first request's type; kNoRequest while none came.
constexpr DWORD kNoRequest = ~DWORD(0);
std::atomic<DWORD> requestType{kNoRequest};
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
  const bool handled = requestEvent != nullptr;
  if (handled) {
    DWORD none = kNoRequest;
    requestType.compare_exchange_strong(none, type);
    SetEvent(requestEvent);
    if (type != CTRL_C_EVENT && type != CTRL_BREAK_EVENT) {
      WaitForSingleObject(runEndedEvent, kCloseWaitMs);
      // The process ends when the handler returns, before main's owners do
      // their part.
      restoreConsole();
    }
  }
  ReleaseSRWLockShared(&handOver);
  return handled ? TRUE : FALSE;
}

}  // namespace

StopSignals::StopSignals() {
  AcquireSRWLockExclusive(&handOver);
  requestType.store(kNoRequest);
  requestEvent = CreateEventW(nullptr, FALSE, FALSE, nullptr);
  runEndedEvent = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  const HANDLE watched = requestEvent;
  ReleaseSRWLockExclusive(&handOver);
  if (!watched || !runEndedEvent) throw std::runtime_error("no event for the stop requests");
  auto* notifier = new QWinEventNotifier(watched, this);
  connect(notifier, &QWinEventNotifier::activated, this,
          [this] { arrived(requestName(requestType.load())); });
  SetConsoleCtrlHandler(onConsoleEvent, TRUE);
}

StopSignals::~StopSignals() {
  SetConsoleCtrlHandler(onConsoleEvent, FALSE);
  // A handler that waits for the run's end need wait no longer.
  runEnded();
  AcquireSRWLockExclusive(&handOver);
  // The notifier, a child, goes after the handle; it no longer watches it.
  for (auto* notifier : findChildren<QWinEventNotifier*>()) notifier->setEnabled(false);
  CloseHandle(requestEvent);
  requestEvent = nullptr;
  CloseHandle(runEndedEvent);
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
