/*
 * Swaps the descriptor beneath stdout through the Windows C runtime, asking _fileno for its
 * number, and keeps a duplicate for restoring.
 */
#include <io.h>
#include <stdio.h>

#include <stdexcept>

#include "stdout_capture.h"

int redirectStdoutTo(int fd) {
  const int saved = _dup(_fileno(stdout));
  if (saved < 0 || _dup2(fd, _fileno(stdout)) < 0) {
    throw std::runtime_error("cannot redirect standard output");
  }
  return saved;
}

void restoreStdout(int savedStdout) {
  _dup2(savedStdout, _fileno(stdout));
  _close(savedStdout);
}
