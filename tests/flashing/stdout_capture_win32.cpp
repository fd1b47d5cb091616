/*
 * Swaps the C runtime's descriptor under stdout for a file and later puts the saved duplicate
 * back.
 */
#include <fcntl.h>
#include <io.h>

#include <cstdio>
#include <stdexcept>

#include "stdout_capture.h"

namespace test_support {

int redirectStandardOutput(const QString& path) {
  std::fflush(stdout);
  const int out = _fileno(stdout);
  const int saved = _dup(out);
  // Binary mode keeps the runtime from turning \n into \r\n, which would leave a \r at the end of
  // captured lines.
  const int target =
      _wopen(reinterpret_cast<const wchar_t*>(path.utf16()), _O_WRONLY | _O_TRUNC | _O_BINARY);
  if (saved < 0 || target < 0 || _dup2(target, out) < 0) {
    if (saved >= 0) _close(saved);
    if (target >= 0) _close(target);
    throw std::runtime_error("cannot redirect the standard output");
  }
  _close(target);
  return saved;
}

void restoreStandardOutput(int savedDescriptor) {
  std::fflush(stdout);
  _dup2(savedDescriptor, _fileno(stdout));
  _close(savedDescriptor);
}

}  // namespace test_support
