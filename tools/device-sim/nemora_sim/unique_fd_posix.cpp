// The simulated device exists only on POSIX systems (it lives on a pseudo-terminal), so this
// file has no Win32 counterpart.
#include "unique_fd.h"

#include <unistd.h>

void UniqueFd::reset(int fd) {
  if (fd_ >= 0) ::close(fd_);
  fd_ = fd;
}
