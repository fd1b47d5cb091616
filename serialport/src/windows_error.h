// A Windows call that failed, with the error code it left.
#pragma once

#include <windows.h>

#include <stdexcept>
#include <string>

namespace serialport {

class WindowsError : public std::runtime_error {
 public:
  WindowsError(const char* call, DWORD code);

  DWORD code() const { return code_; }

 private:
  DWORD code_;
};

// The system's message for a Windows error code, in the user's language, as
// UTF-8 without the line break that ends it.
std::string systemMessage(DWORD code);

}  // namespace serialport
