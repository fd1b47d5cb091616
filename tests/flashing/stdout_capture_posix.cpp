/*
 * Swaps the process-wide descriptor under stdout with dup and dup2, which catches raw writes as
 * well as printf.
 */
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <stdexcept>

#include "stdout_capture.h"

namespace test_support {

int redirectStandardOutput(const QString& path) {
  // Text still buffered belongs to the old target and must leave before the switch.
  std::fflush(stdout);
  const int saved = ::dup(STDOUT_FILENO);
  const int target = ::open(path.toLocal8Bit().constData(), O_WRONLY | O_TRUNC);
  if (saved < 0 || target < 0 || ::dup2(target, STDOUT_FILENO) < 0) {
    if (saved >= 0) ::close(saved);
    if (target >= 0) ::close(target);
    throw std::runtime_error("cannot redirect the standard output");
  }
  ::close(target);
  return saved;
}

void restoreStandardOutput(int savedDescriptor) {
  std::fflush(stdout);
  ::dup2(savedDescriptor, STDOUT_FILENO);
  ::close(savedDescriptor);
}

}  // namespace test_support
