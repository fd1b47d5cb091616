/*
 * Diverts standard output into a temporary file from construction until finish(), then reads the
 * text back for filtering and for the destructor's replay.
 */
#include "stdout_capture.h"

#include <cstdio>
#include <stdexcept>

namespace test_support {

StdoutCapture::StdoutCapture() {
  if (!file_.open()) throw std::runtime_error("cannot create the capture file");
  savedDescriptor_ = redirectStandardOutput(file_.fileName());
}

StdoutCapture::~StdoutCapture() {
  finish();
  const QByteArray text = captured_.toUtf8();
  std::fwrite(text.constData(), 1, static_cast<size_t>(text.size()), stdout);
  std::fflush(stdout);
}

void StdoutCapture::finish() {
  // A negative descriptor marks a capture already ended, so the destructor can follow
  // finishDebugLines() without restoring twice.
  if (savedDescriptor_ < 0) return;
  restoreStandardOutput(savedDescriptor_);
  savedDescriptor_ = -1;
  file_.seek(0);
  captured_ = QString::fromUtf8(file_.readAll());
}

QStringList StdoutCapture::finishDebugLines() {
  finish();
  QStringList lines;
  const QString prefix = QStringLiteral("DEBUG: ");
  for (const QString& line : captured_.split(u'\n')) {
    if (line.startsWith(prefix)) lines << line.mid(prefix.size());
  }
  return lines;
}

}  // namespace test_support
