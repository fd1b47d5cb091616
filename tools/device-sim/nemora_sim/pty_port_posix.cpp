// Pseudo-terminals are POSIX only; the simulated device is a Linux/POSIX developer tool and has
// no Win32 side.
#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include <cerrno>
#include <stdexcept>
#include <string>

#include "pty_port.h"

namespace {

[[noreturn]] void fail(const char* what) {
  throw std::runtime_error(std::string("pseudo-terminal: ") + what + ": " + strerror(errno));
}

}  // namespace

PtyPort::PtyPort() : master_(posix_openpt(O_RDWR | O_NOCTTY | O_NONBLOCK)) {
  if (!master_) fail("posix_openpt");
  if (grantpt(master_.get()) != 0) fail("grantpt");
  if (unlockpt(master_.get()) != 0) fail("unlockpt");
  char name[128];
  if (ptsname_r(master_.get(), name, sizeof name) != 0) fail("ptsname_r");
  slavePath_ = QString::fromLocal8Bit(name);
}

PtyPort::ReadResult PtyPort::read() {
  char buffer[4096];
  const ssize_t n = ::read(master_.get(), buffer, sizeof buffer);
  if (n > 0) return {ReadState::Data, QByteArray(buffer, n)};
  if (n < 0 && (errno == EAGAIN || errno == EINTR)) return {ReadState::NothingYet, {}};
  // Linux reports EIO on the master while no one holds the slave open.
  return {ReadState::PeerClosed, {}};
}

qsizetype PtyPort::write(QByteArrayView bytes) {
  const ssize_t n = ::write(master_.get(), bytes.data(), size_t(bytes.size()));
  if (n >= 0) return n;
  if (errno == EAGAIN || errno == EINTR) return 0;
  // The uploader closed the port under us: its answer has no reader, so it is dropped.
  return bytes.size();
}

bool PtyPort::peerOpen() const {
  pollfd entry{master_.get(), POLLIN, 0};
  if (::poll(&entry, 1, 0) < 0) return false;
  return (entry.revents & POLLHUP) == 0;
}
