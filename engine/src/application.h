// The Qt application that the engine runs on, and the work that its start-up
// does on worker threads.
#pragma once

namespace tessel::internal {

// Creates the application object on first use; a host gives the engine no
// application object of its own.
void ensureApplication();

// Waits for the start-up's worker threads. They must have finished before
// the host can return from main: a worker still inside Qt while the process
// runs its static destructors crashes it.
void finishWarmUps();

}  // namespace tessel::internal
