// Captures what the process writes to its standard output, at the level of
// the file descriptor, so that the product's "DEBUG: " lines can be checked
// without any hook in the product code.
#pragma once

#include <QString>
#include <QStringList>
#include <QTemporaryFile>

namespace test_support {

// Sends the standard output to a temporary file from construction until
// finish() or destruction. When the capture ends, what it caught is written
// to the real standard output as well, so that test messages printed
// meanwhile are not lost.
class StdoutCapture {
 public:
  StdoutCapture();
  ~StdoutCapture();
  StdoutCapture(const StdoutCapture&) = delete;
  StdoutCapture& operator=(const StdoutCapture&) = delete;

  // Ends the capture; calling it again changes nothing. Returns the capture,
  // so that its text can be taken at once: capture.finish().lines().
  StdoutCapture& finish();

  // What was written so far, as UTF-8 text. It can be read while the capture
  // runs.
  QString text();

  // The text as lines, without their line ends; none when nothing was written.
  QStringList lines();

  // The lines that begin with "DEBUG: ", without that prefix.
  QStringList debugLines();

 private:
  QTemporaryFile file_;
  int savedDescriptor_ = -1;
  QString captured_;
};

// Platform side: the C runtime's file descriptors. A failure returns -1 or
// false.
int openForWriting(const QString& path);
int duplicateStandardOutput();
bool pointStandardOutputAt(int descriptor);
void closeDescriptor(int descriptor);

}  // namespace test_support
