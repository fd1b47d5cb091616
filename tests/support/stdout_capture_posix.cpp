/*
 * Implements the capture's descriptor functions with POSIX calls.
 */
#include <fcntl.h>
#include <unistd.h>

#include <QFile>

#include "stdout_capture.h"

namespace test_support {

int openForWriting(const QString& path) {
  // Without O_CREAT the file must already exist, as the capture's open temporary file does.
  return ::open(QFile::encodeName(path).constData(), O_WRONLY | O_TRUNC);
}

int duplicateStandardOutput() { return ::dup(STDOUT_FILENO); }

bool pointStandardOutputAt(int descriptor) { return ::dup2(descriptor, STDOUT_FILENO) >= 0; }

void closeDescriptor(int descriptor) { ::close(descriptor); }

}  // namespace test_support
