// What the engine does differently on each platform; each has a file of its
// own (platform_posix.cpp, platform_win32.cpp), which also implements the C
// API functions that only that platform has.
#pragma once

#include <QString>
#include <vector>

#include "tessel/tessel_engine.h"

namespace tessel::internal {

class View;

namespace platform {

// The slow first uses that start-up warms up on worker threads: those that
// need nothing of Qt start before the application object exists, the others
// right after it.
std::vector<void (*)()> warmUpJobsBeforeApplication();
std::vector<void (*)()> warmUpJobs();

// Names the calling thread for debuggers where the platform allows it.
void nameWorkerThread(const char* name);

// Makes a new view ready for its host: on Linux it is the top-level window
// and stays hidden until the host shows it; on Windows it becomes a
// frameless child window that the host re-parents into its own window.
void prepareView(View& view);

// The view's native window as the host knows it.
TesselNativeWindow nativeWindowOf(View& view);

// Releases what prepareView made, after the view itself is gone.
void releaseView(View* view);

// Reads the installed fonts again.
void reloadFontDatabase();

// Asks the system to hold the end of the session with reason, shown to the
// user beside the view's top-level window, or lets it go when reason is
// empty. Whether the system took it; Linux has no such request and says yes.
bool blockSessionEnd(View& view, const QString& reason);

// Loads the application library at path, a full path, for the rest of the
// process's life; null, with the system's reason in error, when it cannot.
void* loadApplicationLibrary(const QString& path, QString& error);
// The library's exported function by that name, or null.
void* applicationFunction(void* library, const char* name);

}  // namespace platform
}  // namespace tessel::internal
