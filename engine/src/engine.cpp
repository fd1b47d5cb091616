#include "engine.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QEvent>
#include <QFile>
#include <QTimer>
#include <QWidget>
#include <cstdio>
#include <utility>
#include <vector>

#include "platform.h"
#include "registrar.h"
#include "view.h"

namespace tessel::internal {

namespace {

Engine* g_runningEngine = nullptr;

QString projectString(const TesselPathChar* text) {
  if (!text) return {};
#ifdef _WIN32
  return QString::fromWCharArray(text);
#else
  return QString::fromUtf8(text);
#endif
}

// Relative project paths are taken from the folder of the executable, so
// that the updater runs from any current directory.
QString resolveProjectPath(const QString& path) {
  if (path.isEmpty() || QDir::isAbsolutePath(path)) return path;
  return QDir(QCoreApplication::applicationDirPath()).filePath(QDir::fromNativeSeparators(path));
}

void reportFailure(const QString& reason) {
  std::fprintf(stderr, "tessel: cannot create the engine: %s\n", reason.toLocal8Bit().constData());
  std::fflush(stderr);
}

// An ICU common data file starts with its header size and the magic bytes
// 0xda 0x27.
bool isIcuDataFile(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return false;
  const QByteArray header = file.read(4);
  return header.size() == 4 && static_cast<unsigned char>(header[2]) == 0xda &&
         static_cast<unsigned char>(header[3]) == 0x27;
}

}  // namespace

Engine* runningEngine() { return g_runningEngine; }

std::unique_ptr<Engine> Engine::create(const TesselEngineProperties& properties) {
  std::unique_ptr<Engine> engine(new Engine());
  engine->assetsPath_ = resolveProjectPath(projectString(properties.assets_path));
  const QString icuData = resolveProjectPath(projectString(properties.icu_data_path));
  const QString library = resolveProjectPath(projectString(properties.application_library_path));

  if (!QDir(engine->assetsPath_).exists()) {
    reportFailure(QStringLiteral("the asset folder %1 does not exist").arg(engine->assetsPath_));
    return nullptr;
  }
  if (!isIcuDataFile(icuData)) {
    reportFailure(QStringLiteral("%1 is not an ICU data file").arg(icuData));
    return nullptr;
  }
  QString loadError;
  void* const application = platform::loadApplicationLibrary(library, loadError);
  if (!application) {
    reportFailure(QStringLiteral("cannot load the application library: %1").arg(loadError));
    return nullptr;
  }
  const QByteArray entryName = properties.entry_point_name && *properties.entry_point_name
                                   ? QByteArray(properties.entry_point_name)
                                   : QByteArray(TESSEL_DEFAULT_ENTRY_POINT);
  const auto entry =
      reinterpret_cast<TesselApplicationEntry>(
          platform::applicationFunction(application, entryName.constData()));
  if (!entry) {
    reportFailure(QStringLiteral("the application library %1 has no entry %2")
                      .arg(library, QString::fromUtf8(entryName)));
    return nullptr;
  }

  g_runningEngine = engine.get();
  std::vector<const char*> argv;
  for (int i = 0; i < properties.entry_argument_count; ++i) {
    argv.push_back(properties.entry_arguments[i]);
  }
  argv.push_back(nullptr);
  entry(properties.entry_argument_count, argv.data());
  return engine;
}

Engine::~Engine() {
  if (g_runningEngine == this) g_runningEngine = nullptr;
  // The application library stays loaded: objects it created may still be
  // queued for deletion on the event loop.
}

Registrar* Engine::registrar(const std::string& pluginName) {
  auto& slot = registrars_[pluginName];
  if (!slot) slot = std::make_unique<Registrar>(*this);
  return slot.get();
}

void Engine::attachView(View* view) {
  view_ = view;
  if (view_ && pendingRoot_) view_->setRoot(std::move(pendingRoot_));
}

void Engine::setRoot(std::unique_ptr<QWidget> root) {
  if (view_) {
    view_->setRoot(std::move(root));
  } else {
    pendingRoot_ = std::move(root);
  }
}

void Engine::runWithoutView(std::unique_ptr<QWidget> window) {
  windowInsteadOfView_ = std::move(window);
  frameCallback_ = nullptr;
  frameCallbackData_ = nullptr;
  windowInsteadOfView_->show();
}

void Engine::setNextFrameCallback(TesselFrameCallback callback, void* userData) {
  frameCallback_ = callback;
  frameCallbackData_ = userData;
}

void Engine::frameDrawn(bool onScreen) {
  // A host shows its window on a frame; the view's frames are not to be seen.
  if (windowInsteadOfView_) return;
  const TesselFrameCallback callback = frameCallback_;
  void* const userData = frameCallbackData_;
  frameCallback_ = nullptr;
  frameCallbackData_ = nullptr;
  if (callback) callback(userData);
  // The first frame is drawn off screen; the host then shows its window, and
  // the window's own first frame is the one that the user sees.
  if (onScreen && !frameShown_) {
    frameShown_ = true;
    for (std::function<void()>& action : std::exchange(afterFirstFrame_, {})) {
      afterFirstFrame(std::move(action));
    }
  }
}

void Engine::afterFirstFrame(std::function<void()> action) {
  if (!frameShown_) {
    afterFirstFrame_.push_back(std::move(action));
    return;
  }
  QTimer::singleShot(0, this, std::move(action));
}

bool Engine::setSessionEndBlocked(const QString& reason) {
  sessionEndBlockReason_ = reason;
  return view_ == nullptr || platform::blockSessionEnd(*view_, reason);
}

void Engine::sessionEnds() {
  if (const std::function<void()> action = std::exchange(sessionEndAction_, {})) action();
}

void Engine::reloadSystemFonts() {
  platform::reloadFontDatabase();
  QEvent event(QEvent::ApplicationFontChange);
  for (QWidget* widget : QApplication::allWidgets()) QCoreApplication::sendEvent(widget, &event);
}

}  // namespace tessel::internal
