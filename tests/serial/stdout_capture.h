// Collects what the code under test writes to standard output, where the
// diagnostic lines go.
#pragma once

#include <QString>
#include <QTemporaryFile>

class StdoutCapture {
 public:
  StdoutCapture();
  ~StdoutCapture();
  StdoutCapture(const StdoutCapture&) = delete;
  StdoutCapture& operator=(const StdoutCapture&) = delete;

  // Restores standard output and returns what was written meanwhile.
  QString finish();

 private:
  QTemporaryFile file_;
  int savedStdout_ = -1;
};

// The two halves that need the C runtime's file descriptors.
int redirectStdoutTo(int fd);
void restoreStdout(int savedStdout);
