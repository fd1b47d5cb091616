#include <cerrno>

#include "uploader_start_failure.h"

namespace nemora {

// A folder mounted noexec refuses with EACCES, a security module (AppArmor,
// SELinux) with EACCES or EPERM.
QList<std::pair<int, StartFailure>> startFailureCodes() {
  return {
      {ENOENT, StartFailure::FileGone},
      {EACCES, StartFailure::AccessDenied},
      {EPERM, StartFailure::AccessDenied},
  };
}

}  // namespace nemora
