/*
 * Sends standard output to a temporary file; the flush before each switch keeps buffered text on
 * the side it was written for.
 */
#include "stdout_capture.h"

#include <cstdio>
#include <stdexcept>

StdoutCapture::StdoutCapture() {
  if (!file_.open()) throw std::runtime_error("cannot create the file for standard output");
  std::fflush(stdout);
  savedStdout_ = redirectStdoutTo(file_.handle());
}

StdoutCapture::~StdoutCapture() {
  if (savedStdout_ >= 0) finish();
}

QString StdoutCapture::finish() {
  std::fflush(stdout);
  restoreStdout(savedStdout_);
  savedStdout_ = -1;
  file_.seek(0);
  return QString::fromUtf8(file_.readAll());
}
