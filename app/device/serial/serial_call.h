// The result rule of the libserialport calls that can fail.
#pragma once

#include <QString>

#include "serial_library.h"

namespace nemora {

struct LastError {
  QString message;
  int code = 0;
};

// The library's last error, message first and then code. Throws
// UnexplainedSerialError when the library has no message.
LastError readLastError(SerialLibrary& library, const char* call);

// A result of 0 or more is success and is handed back. A negative result
// raises SerialError with the library's last error, unless the library
// reports code 0: then the call did not fail after all, and the negative
// result is handed back for the caller to act on.
int checkSerialCall(SerialLibrary& library, int result, const char* call);

}  // namespace nemora
