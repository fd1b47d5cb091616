// The engine on Linux: the view's window is itself the top-level window, and
// the host runs Qt's event loop through the engine.
#include <fontconfig/fontconfig.h>
#include <pthread.h>

#include <QApplication>
#include <QDBusConnection>
#include <QFontDatabase>
#include <QLibrary>
#include <deque>

#include "application.h"
#include "platform.h"
#include "view.h"

namespace tessel::internal::platform {

// Fontconfig's configuration: dozens of files parsed and the font caches
// mapped, which takes longer than the whole rest of the start-up before the
// first text needs it. It needs nothing of Qt, so it is read while the
// application object is being made; Qt's font database then finds it loaded
// (FcInit does nothing a second time, and it is safe on any thread).
std::vector<void (*)()> warmUpJobsBeforeApplication() {
  return {+[] { FcInit(); }};
}

// - the font database, read from the system's font configuration when the
//   first text is laid out (its functions are thread-safe);
// - the session bus, which Qt's accessibility bridge connects to when the
//   event loop starts, with the GUI thread waiting; on a machine without a
//   running bus that means trying to launch one.
std::vector<void (*)()> warmUpJobs() {
  return {+[] { QFontDatabase::families(); }, +[] { QDBusConnection::sessionBus(); }};
}

void nameWorkerThread(const char* name) { pthread_setname_np(pthread_self(), name); }

void prepareView(View&) {}

TesselNativeWindow nativeWindowOf(View& view) {
  return static_cast<TesselNativeWindow>(view.winId());
}

void releaseView(View*) {}

// Fontconfig's configuration decides what the database holds; it is read
// once, as on any desktop program.
void reloadFontDatabase() {}

// The Linux host hears of a session's end as SIGTERM, and ends as on a close.
bool blockSessionEnd(View&, const QString&) { return true; }

void* loadApplicationLibrary(const QString& path, QString& error) {
  // Kept for the process's life, as the library itself.
  static std::deque<QLibrary> libraries;
  QLibrary& library = libraries.emplace_back(path);
  if (library.load()) return &library;
  error = library.errorString();
  return nullptr;
}

void* applicationFunction(void* library, const char* name) {
  return reinterpret_cast<void*>(static_cast<QLibrary*>(library)->resolve(name));
}

}  // namespace tessel::internal::platform

extern "C" {

void TesselViewShowWindow(TesselViewRef view) {
  if (view) reinterpret_cast<tessel::internal::View*>(view)->show();
}

int TesselRunEventLoop(void) {
  tessel::internal::ensureApplication();
  const int code = QApplication::exec();
  tessel::internal::finishWarmUps();
  return code;
}

}  // extern "C"
