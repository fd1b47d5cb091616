#include "run_lock.h"

#include <QCoreApplication>

#include "diagnostics.h"
#include "working_path.h"

namespace nemora {

RunLock::RunLock(const UploaderLayout& layout) {
  try {
    file_ = std::make_unique<QLockFile>(prepareWorkingPath(layout, kRunLockFileName));
  } catch (const std::exception& error) {
    // Staging meets the same working directory and reports it again; the
    // wizard is still shown, as it always was.
    unavailableBecause_ = QString::fromUtf8(error.what());
    debugLine(QStringLiteral("Running without the lock of one copy at a time: %1")
                  .arg(unavailableBecause_));
    return;
  }
  // The lock lasts as long as the copy runs: only a holder that is gone makes
  // it stale, never its age.
  file_->setStaleLockTime(0);
  if (file_->tryLock(0)) {
    state_ = State::Held;
    return;
  }
  if (file_->error() == QLockFile::LockFailedError) {
    QString hostName, applicationName;
    if (!file_->getLockInfo(&holder_, &hostName, &applicationName)) holder_ = 0;
    // A lock that names this very process was left by a copy that is gone,
    // whose process number the system has given to this copy (Wine does so
    // after each restart, Windows now and then). It is removed only where
    // the system's own lock on the file shows that no holder runs. (The host
    // name is no help: Windows writes it in another case than it reads it.)
    if (holder_ == QCoreApplication::applicationPid() && file_->removeStaleLockFile() &&
        file_->tryLock(0)) {
      holder_ = 0;
      state_ = State::Held;
      return;
    }
    state_ = State::HeldElsewhere;
    return;
  }
  unavailableBecause_ = QStringLiteral("%1 cannot be written").arg(file_->fileName());
  debugLine(QStringLiteral("Running without the lock of one copy at a time: %1")
                .arg(unavailableBecause_));
}

RunLock::~RunLock() = default;

}  // namespace nemora
