#include "last_failure.h"

namespace serialport {

namespace {

// The library's only state, one per thread, as libserialport's callers
// expect of the last error.
thread_local DWORD lastFailureCode = ERROR_SUCCESS;

}  // namespace

void setLastFailure(DWORD code) { lastFailureCode = code; }

DWORD lastFailure() { return lastFailureCode; }

}  // namespace serialport
