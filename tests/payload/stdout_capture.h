// Captures what the process writes to its standard output, at the level of
// the file descriptor, so that the product's DEBUG lines can be checked
// without any hook in the product code.
#pragma once

#include <QStringList>
#include <QTemporaryFile>

class StdoutCapture {
 public:
  // Starts capturing at once.
  StdoutCapture();
  StdoutCapture(const StdoutCapture&) = delete;
  StdoutCapture& operator=(const StdoutCapture&) = delete;
  ~StdoutCapture();

  // Stops capturing and returns the captured lines without line ends.
  QStringList finish();

 private:
  void restore();

  QTemporaryFile file_;
  int savedStdout_ = -1;
};
