// The host-facing C API; the functions that only one platform has are in
// platform_posix.cpp and platform_win32.cpp.
#include <QGuiApplication>
#include <QScreen>
#include <cstdio>
#include <memory>
#include <utility>

#include "application.h"
#include "engine.h"
#include "platform.h"
#include "registrar.h"
#include "tessel/tessel_engine.h"
#include "view.h"
#include "view_controller.h"

using tessel::internal::Engine;
using tessel::internal::ensureApplication;
using tessel::internal::finishWarmUps;
using tessel::internal::View;
namespace platform = tessel::internal::platform;

namespace {

// The opaque handles are the object pointers themselves, so a handle is valid only as long as its
// object.
Engine* toEngine(TesselEngineRef ref) { return reinterpret_cast<Engine*>(ref); }
TesselEngineRef toRef(Engine* engine) { return reinterpret_cast<TesselEngineRef>(engine); }
View* toView(TesselViewRef ref) { return reinterpret_cast<View*>(ref); }

}  // namespace

extern "C" {

TesselEngineRef TesselEngineCreate(const TesselEngineProperties* properties) {
  if (!properties) return nullptr;
  // Must come before Engine::create, which resolves relative project paths against the
  // executable's folder through QCoreApplication.
  ensureApplication();
  std::unique_ptr<Engine> engine = Engine::create(*properties);
  if (!engine) finishWarmUps();  // the host is about to give up and exit
  return toRef(engine.release());
}

// Null is accepted: nothing is deleted, the warm-up threads are still joined, and the result is
// false.
bool TesselEngineDestroy(TesselEngineRef engine) {
  delete toEngine(engine);
  finishWarmUps();
  return engine != nullptr;
}

TesselViewControllerRef TesselViewControllerCreate(int width, int height, TesselEngineRef engine) {
  // Ownership is taken before the checks, so a rejected size also destroys the engine and the host
  // must not free it again.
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
  // At a ratio of 1.5, 1200 x 900 physical pixels become a widget of 800 x 600.
  controller->view = std::make_unique<View>(*controller->engine,
                                            QSize(qRound(width / ratio), qRound(height / ratio)));
  platform::prepareView(*controller->view);
  // The application's entry already ran in TesselEngineCreate, so a root it set is waiting in the
  // engine and moves into the view here.
  controller->engine->attachView(controller->view.get());
  return controller.release();
}

void TesselViewControllerDestroy(TesselViewControllerRef controller) {
  if (!controller) return;
  // The view goes first: the application's widgets live in it.
  controller->engine->attachView(nullptr);
  // Saved because reset() clears the controller's pointer. The view is already destroyed when
  // releaseView gets this address, so it can serve only to identify the view and must not be
  // dereferenced.
  View* const view = controller->view.get();
  controller->view.reset();
  platform::releaseView(view);
  // The view was built with a reference to the engine, so the engine has to outlive it.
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
  return view ? platform::nativeWindowOf(*toView(view)) : TesselNativeWindow{};
}

TesselPluginRegistrarRef TesselEngineGetPluginRegistrar(TesselEngineRef engine,
                                                        const char* plugin_name) {
  if (!engine || !plugin_name) return nullptr;
  // The same plug-in name gives the same registrar, which the engine owns. The conversion to
  // PluginRegistrar* comes before the cast, so the handle holds the address of that base and must
  // be cast back to the same type.
  tessel::PluginRegistrar* registrar = toEngine(engine)->registrar(plugin_name);
  return reinterpret_cast<TesselPluginRegistrarRef>(registrar);
}

void TesselEngineReloadSystemFonts(TesselEngineRef engine) {
  if (engine) toEngine(engine)->reloadSystemFonts();
}

void TesselEngineSetNextFrameCallback(TesselEngineRef engine, TesselFrameCallback callback,
                                      void* user_data) {
  // A null callback cancels a pending one, since the engine simply stores what it gets and checks
  // it when a frame is drawn.
  if (engine) toEngine(engine)->setNextFrameCallback(callback, user_data);
}

void TesselViewControllerForceRedraw(TesselViewControllerRef controller) {
  if (controller && controller->view) controller->view->forceRedraw();
}

void TesselDesktopResyncOutputStreams(void) {
  std::fflush(stdout);
  std::fflush(stderr);
}

}  // extern "C"
