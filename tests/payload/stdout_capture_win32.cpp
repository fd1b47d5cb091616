/*
 * Points the process's standard output descriptor at a temporary file until finish or the
 * destructor puts the saved one back; finish then reads the file as lines.
 */
#include <io.h>

#include <cstdio>

#include "stdout_capture.h"

StdoutCapture::StdoutCapture() {
  if (!file_.open()) qFatal("Cannot open a file to capture standard output");
  // Text buffered earlier must reach the old target, not the capture.
  std::fflush(stdout);
  savedStdout_ = _dup(_fileno(stdout));
  if (savedStdout_ < 0 || _dup2(file_.handle(), _fileno(stdout)) < 0) {
    qFatal("Cannot redirect standard output");
  }
}

StdoutCapture::~StdoutCapture() { restore(); }

void StdoutCapture::restore() {
  if (savedStdout_ < 0) return;
  std::fflush(stdout);
  _dup2(savedStdout_, _fileno(stdout));
  _close(savedStdout_);
  savedStdout_ = -1;
}

QStringList StdoutCapture::finish() {
  restore();
  file_.seek(0);
  QString text = QString::fromUtf8(file_.readAll());
  if (text.endsWith(QLatin1Char('\n'))) text.chop(1);
  return text.isEmpty() ? QStringList() : text.split(QLatin1Char('\n'));
}
