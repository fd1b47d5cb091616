/*
 * Implements the capture's descriptor functions with the Microsoft C runtime.
 */
#include <fcntl.h>
#include <io.h>

#include <cstdio>

#include "stdout_capture.h"

namespace test_support {

int openForWriting(const QString& path) {
  // Binary mode keeps line ends as written; text mode would expand each line feed.
  return _wopen(reinterpret_cast<const wchar_t*>(path.utf16()), _O_WRONLY | _O_TRUNC | _O_BINARY);
}

int duplicateStandardOutput() { return _dup(_fileno(stdout)); }

bool pointStandardOutputAt(int descriptor) { return _dup2(descriptor, _fileno(stdout)) >= 0; }

void closeDescriptor(int descriptor) { _close(descriptor); }

}  // namespace test_support
