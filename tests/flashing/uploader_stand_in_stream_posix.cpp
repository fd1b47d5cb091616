#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <thread>

#include "uploader_stand_in_stream.h"

namespace stand_in {

void writeErrorChunk(std::string_view chunk) {
  // A pipe write of less than PIPE_BUF bytes is atomic; larger ones may be
  // read in parts, which the uploader's long lines do as well.
  while (!chunk.empty()) {
    const ssize_t written = ::write(STDERR_FILENO, chunk.data(), chunk.size());
    if (written < 0) {
      if (errno == EINTR) continue;
      std::exit(120);
    }
    chunk.remove_prefix(static_cast<size_t>(written));
  }
}

void waitUntilErrorStreamRead() {
  for (;;) {
    int pending = 0;
    // Not a pipe (a terminal or a file): there is no reader to wait for.
    if (::ioctl(STDERR_FILENO, FIONREAD, &pending) != 0 || pending == 0) return;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
}

}  // namespace stand_in
