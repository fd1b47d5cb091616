#include <windows.h>

#include <QMetaObject>
#include <atomic>

#include "stop_signals.h"

namespace nemora::flash {

namespace {

// The handler runs on a thread of its own that the system starts.
std::atomic<StopSignals*> receiver{nullptr};
// Set once the run has ended: a console that is closing ends the process
// when the handler returns, so the handler waits for the run first.
HANDLE runEndedEvent = nullptr;
// The longest the system lets a closing console wait is about five seconds.
constexpr DWORD kCloseWaitMs = 4500;

BOOL WINAPI onConsoleEvent(DWORD type) {
  StopSignals* target = receiver.load();
  if (!target) return FALSE;
  QString name;
  switch (type) {
    case CTRL_C_EVENT:
      name = QStringLiteral("Ctrl-C");
      break;
    case CTRL_BREAK_EVENT:
      name = QStringLiteral("Ctrl-Break");
      break;
    default:
      name = QStringLiteral("the console's close");
      break;
  }
  QMetaObject::invokeMethod(
      target, [target, name] { target->arrived(name); }, Qt::QueuedConnection);
  if (type != CTRL_C_EVENT && type != CTRL_BREAK_EVENT) {
    WaitForSingleObject(runEndedEvent, kCloseWaitMs);
  }
  return TRUE;
}

}  // namespace

StopSignals::StopSignals() {
  runEndedEvent = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  receiver.store(this);
  SetConsoleCtrlHandler(onConsoleEvent, TRUE);
}

StopSignals::~StopSignals() {
  receiver.store(nullptr);
  SetConsoleCtrlHandler(onConsoleEvent, FALSE);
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
