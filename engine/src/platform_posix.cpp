// The engine on Linux: the view's window is itself the top-level window, and
// the host runs Qt's event loop through the engine.
#include <pthread.h>

#include <QApplication>
#include <QDBusConnection>
#include <QFontDatabase>

#include "application.h"
#include "platform.h"
#include "view.h"

namespace tessel::internal::platform {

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
