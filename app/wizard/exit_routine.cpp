#include "exit_routine.h"

#include <QCoreApplication>

#include "tessel/app.h"

namespace nemora {

namespace {

std::unique_ptr<RunLock>& keptRunLock() {
  static std::unique_ptr<RunLock> lock;
  return lock;
}

}  // namespace

void keepRunLockUntilExit(std::unique_ptr<RunLock> lock) {
  keptRunLock() = std::move(lock);
  // Let go while Qt still runs, not among the static destructors at exit.
  QObject::connect(QCoreApplication::instance(), &QCoreApplication::aboutToQuit,
                   [] { keptRunLock().reset(); });
}

void releaseRunLock() { keptRunLock().reset(); }

void exitRoutine(int code) {
  keptRunLock().reset();
  tessel::exitProcess(code);
}

}  // namespace nemora
