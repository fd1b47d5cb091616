/*
 * Swaps the descriptor beneath stdout with dup and dup2; the saved duplicate keeps the original
 * output open for restoring.
 */
#include <unistd.h>

#include <stdexcept>

#include "stdout_capture.h"

int redirectStdoutTo(int fd) {
  const int saved = dup(STDOUT_FILENO);
  if (saved < 0 || dup2(fd, STDOUT_FILENO) < 0) {
    throw std::runtime_error("cannot redirect standard output");
  }
  return saved;
}

void restoreStdout(int savedStdout) {
  dup2(savedStdout, STDOUT_FILENO);
  close(savedStdout);
}
