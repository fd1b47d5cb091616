// Collects what the code under test prints on standard output, such as its
// "DEBUG: " lines.
#pragma once

#include <QString>
#include <QStringList>
#include <QTemporaryFile>

namespace test_support {

// Redirects the standard output's file descriptor to a temporary file for its
// lifetime. What was captured is echoed to the real output afterwards, so that
// test failure messages printed meanwhile are not lost.
class StdoutCapture {
 public:
  StdoutCapture();
  ~StdoutCapture();
  StdoutCapture(const StdoutCapture&) = delete;
  StdoutCapture& operator=(const StdoutCapture&) = delete;

  // Ends the capture and returns the captured lines that begin with "DEBUG: ",
  // without that prefix.
  QStringList finishDebugLines();

 private:
  void finish();

  QTemporaryFile file_;
  int savedDescriptor_ = -1;
  QString captured_;
};

// Platform side: point the standard output at a file and back.
int redirectStandardOutput(const QString& path);
void restoreStandardOutput(int savedDescriptor);

}  // namespace test_support
