// The host-facing C API.
#include <QApplication>
#include <QDBusConnection>
#include <QFontDatabase>
#include <QScreen>
#include <cstdio>
#include <memory>
#include <thread>
#include <utility>
#include <vector>
#ifdef __linux__
#include <pthread.h>
#endif

#include "engine.h"
#include "registrar.h"
#include "tessel/tessel_engine.h"
#include "view.h"

using tessel::internal::Engine;
using tessel::internal::View;

struct TesselViewController_ {
  std::unique_ptr<Engine> engine;
  std::unique_ptr<View> view;
};

namespace {

Engine* toEngine(TesselEngineRef ref) { return reinterpret_cast<Engine*>(ref); }
TesselEngineRef toRef(Engine* engine) { return reinterpret_cast<TesselEngineRef>(engine); }
View* toView(TesselViewRef ref) { return reinterpret_cast<View*>(ref); }

// Two slow first uses that the first frame waits for, started on worker
// threads while the GUI thread loads and starts the application:
// - the font database, read from the system's font configuration when the
//   first text is laid out (its functions are thread-safe);
// - the session bus, which Qt's accessibility bridge connects to when the
//   event loop starts, with the GUI thread waiting; on a machine without a
//   running bus that means trying to launch one.
// They must be finished before the host can return from main: a worker still
// inside Qt while the process runs its static destructors crashes it.
// Plain threads, joined: a QThread's wait() can return while its system
// thread is still unwinding.
std::vector<std::thread>& warmUps() {
  static auto* threads = new std::vector<std::thread>;  // outlives every static destructor
  return *threads;
}

void startWarmUps() {
  for (void (*job)() :
       {+[] { QFontDatabase::families(); }, +[] { QDBusConnection::sessionBus(); }}) {
    warmUps().emplace_back([job] {
#ifdef __linux__
      pthread_setname_np(pthread_self(), "tessel warm-up");
#endif
      job();
    });
  }
}

void finishWarmUps() {
  for (std::thread& thread : std::exchange(warmUps(), {})) thread.join();
}

// The engine runs on Qt; a host gives it no application object of its own.
void ensureApplication() {
  if (QCoreApplication::instance()) return;
  static int argc = 1;
  static char name[] = "tessel";
  static char* argv[] = {name, nullptr};
  // Lives until the process ends; reachable through qApp.
  new QApplication(argc, argv);
  startWarmUps();
}

}  // namespace

extern "C" {

TesselEngineRef TesselEngineCreate(const TesselEngineProperties* properties) {
  if (!properties) return nullptr;
  ensureApplication();
  std::unique_ptr<Engine> engine = Engine::create(*properties);
  if (!engine) finishWarmUps();  // the host is about to give up and exit
  return toRef(engine.release());
}

bool TesselEngineDestroy(TesselEngineRef engine) {
  delete toEngine(engine);
  finishWarmUps();
  return engine != nullptr;
}

TesselViewControllerRef TesselViewControllerCreate(int width, int height, TesselEngineRef engine) {
  std::unique_ptr<Engine> owned(toEngine(engine));
  if (!owned || width <= 0 || height <= 0) {
    finishWarmUps();
    return nullptr;
  }
  auto controller = std::make_unique<TesselViewController_>();
  controller->engine = std::move(owned);
  // Physical pixels on the host side; the widget works in logical ones.
  const qreal ratio =
      QGuiApplication::primaryScreen() ? QGuiApplication::primaryScreen()->devicePixelRatio() : 1.0;
  controller->view = std::make_unique<View>(*controller->engine,
                                            QSize(qRound(width / ratio), qRound(height / ratio)));
  controller->engine->attachView(controller->view.get());
  return controller.release();
}

void TesselViewControllerDestroy(TesselViewControllerRef controller) {
  if (!controller) return;
  // The view goes first: the application's widgets live in it.
  controller->engine->attachView(nullptr);
  controller->view.reset();
  controller->engine.reset();
  delete controller;
  finishWarmUps();
}

TesselEngineRef TesselViewControllerGetEngine(TesselViewControllerRef controller) {
  return controller ? toRef(controller->engine.get()) : nullptr;
}

TesselViewRef TesselViewControllerGetView(TesselViewControllerRef controller) {
  return controller ? reinterpret_cast<TesselViewRef>(controller->view.get()) : nullptr;
}

TesselNativeWindow TesselViewGetNativeWindow(TesselViewRef view) {
  if (!view) return {};
#ifdef _WIN32
  return reinterpret_cast<TesselNativeWindow>(toView(view)->winId());
#else
  return static_cast<TesselNativeWindow>(toView(view)->winId());
#endif
}

TesselPluginRegistrarRef TesselEngineGetPluginRegistrar(TesselEngineRef engine,
                                                        const char* plugin_name) {
  if (!engine || !plugin_name) return nullptr;
  tessel::PluginRegistrar* registrar = toEngine(engine)->registrar(plugin_name);
  return reinterpret_cast<TesselPluginRegistrarRef>(registrar);
}

void TesselEngineReloadSystemFonts(TesselEngineRef engine) {
  if (engine) toEngine(engine)->reloadSystemFonts();
}

void TesselEngineSetNextFrameCallback(TesselEngineRef engine, TesselFrameCallback callback,
                                      void* user_data) {
  if (engine) toEngine(engine)->setNextFrameCallback(callback, user_data);
}

void TesselViewControllerForceRedraw(TesselViewControllerRef controller) {
  if (controller && controller->view) controller->view->forceRedraw();
}

void TesselDesktopResyncOutputStreams(void) {
  std::fflush(stdout);
  std::fflush(stderr);
}

#ifdef _WIN32
bool TesselViewControllerHandleTopLevelWindowProc(TesselViewControllerRef controller, HWND,
                                                  UINT message, WPARAM, LPARAM, LRESULT* result) {
  // The Qt view is a child window that handles its own messages; of the
  // top-level window's messages only a DPI change concerns it.
  if (!controller || message != WM_DPICHANGED) return false;
  controller->view->update();
  Q_UNUSED(result);
  return false;
}

UINT TesselDesktopGetDpiForMonitor(HMONITOR monitor) {
  ensureApplication();
  MONITORINFOEXW info{};
  info.cbSize = sizeof(info);
  if (GetMonitorInfoW(monitor, &info)) {
    for (QScreen* screen : QGuiApplication::screens()) {
      if (screen->name() == QString::fromWCharArray(info.szDevice)) {
        return static_cast<UINT>(qRound(screen->logicalDotsPerInch()));
      }
    }
  }
  return 96;
}
#else
void TesselViewShowWindow(TesselViewRef view) {
  if (view) toView(view)->show();
}

int TesselRunEventLoop(void) {
  ensureApplication();
  const int code = QApplication::exec();
  finishWarmUps();
  return code;
}
#endif

}  // extern "C"
