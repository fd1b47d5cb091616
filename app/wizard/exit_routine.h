// How the program ends itself (Finish, the notices' OK), and the one
// process-wide thing that it lets go first: the lock of one running copy.
#pragma once

#include <memory>

#include "run_lock.h"

namespace nemora {

// Keeps this copy's lock until the process ends: through exitRoutine, or
// when the last window closes and the event loop returns.
void keepRunLockUntilExit(std::unique_ptr<RunLock> lock);

// Lets go of the lock now: the process is about to be ended by others (the
// session ends).
void releaseRunLock();

// Lets go of the lock, then ends the process at once with code; nothing else
// is cleaned up.
[[noreturn]] void exitRoutine(int code);

}  // namespace nemora
