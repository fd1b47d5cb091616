/*
 * Turns libserialport's error convention into exceptions: on a negative result, checkSerialCall
 * fetches the last error through readLastError and throws it.
 */
#include "serial_call.h"

#include "library_memory.h"
#include "library_text.h"
#include "serial_error.h"

namespace nemora {

LastError readLastError(SerialLibrary& library, const char* call) {
  ErrorMessageMemory message(library, library.lastErrorMessage());
  const std::optional<QString> text = decodeLibraryText(message.get());
  if (!text) throw UnexplainedSerialError(call);
  // Decoding comes before this release because it reads the library's own buffer.
  message.release();
  return LastError{*text, library.lastErrorCode()};
}

int checkSerialCall(SerialLibrary& library, int result, const char* call) {
  if (result >= 0) return result;
  // A missing message throws here, before the code is looked at.
  LastError error = readLastError(library, call);
  if (error.code != 0) throw SerialError(call, std::move(error.message), error.code);
  return result;
}

}  // namespace nemora
