// The lock that one running copy of the updater holds in its working
// directory. Two copies would stage over each other's files while an
// uploader reads them, and could both write through one port.
#pragma once

#include <QLockFile>
#include <QString>
#include <memory>

#include "uploader_layout.h"

namespace nemora {

// The lock's file, in the working directory.
inline const QString kRunLockFileName = QStringLiteral("updater.lock");

class RunLock {
 public:
  enum class State {
    Held,           // this copy holds the lock
    HeldElsewhere,  // another copy that still runs holds it
    Unavailable,    // no lock could be had; the copy runs without one
  };

  // Makes the working directory private to the user, as staging does, so
  // that nobody else can put a lock file there, then tries the lock once
  // without waiting. A lock whose holder is gone (killed, crashed) is taken
  // over. Another copy's lock is only read.
  explicit RunLock(const UploaderLayout& layout);
  // Lets go of a held lock: its file goes.
  ~RunLock();

  RunLock(const RunLock&) = delete;
  RunLock& operator=(const RunLock&) = delete;

  State state() const { return state_; }
  // The process of the copy that holds the lock elsewhere; 0 when not known.
  qint64 holder() const { return holder_; }
  // Why no lock could be had, when it is Unavailable: the working directory
  // refused or the lock's file not writable.
  const QString& unavailableBecause() const { return unavailableBecause_; }

 private:
  std::unique_ptr<QLockFile> file_;
  State state_ = State::Unavailable;
  qint64 holder_ = 0;
  QString unavailableBecause_;
};

}  // namespace nemora
