// What sp_last_error_code and sp_last_error_message report: the Windows error
// of this thread's last call that failed with SP_ERR_FAIL. libserialport's
// callers ask for it right after the failure, but on Windows they may make
// other system calls first (freeing the list, formatting the message), so it
// is kept here rather than left in GetLastError.
#pragma once

#include <windows.h>

namespace serialport {

// Each listing or lookup sets it: the failed call's code, or 0 (no system
// error) when it did not fail with a Windows error, so that no earlier
// failure is reported for a later one.
void setLastFailure(DWORD code);
DWORD lastFailure();

}  // namespace serialport
