// The engine: one loaded application, its plug-in registrars, its messenger
// and, once a view controller exists, its view.
#pragma once

#include <QObject>
#include <QString>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "binary_messenger.h"
#include "tessel/tessel_engine.h"

class QWidget;

namespace tessel::internal {

class View;
class Registrar;

class Engine : public QObject {
  Q_OBJECT

 public:
  // Loads the application library and runs its entry. Returns null and
  // writes the reason to stderr on failure.
  static std::unique_ptr<Engine> create(const TesselEngineProperties& properties);
  ~Engine() override;

  const QString& assetsPath() const { return assetsPath_; }
  BinaryMessenger& messenger() { return messenger_; }

  Registrar* registrar(const std::string& pluginName);

  // The view shows the application's root; a root set before the view
  // exists waits for it.
  void attachView(View* view);
  View* view() const { return view_; }
  void setRoot(std::unique_ptr<QWidget> root);
  // From now on the view stays hidden and window is the application's.
  void runWithoutView(std::unique_ptr<QWidget> window);

  void setNextFrameCallback(TesselFrameCallback callback, void* userData);
  // Called by the view after it has drawn a frame, on screen or off it.
  void frameDrawn(bool onScreen);
  // Runs action on the event loop once a frame has been drawn on screen (the
  // host shows its window on the first frame it is told of), or soon if one
  // already has been.
  void afterFirstFrame(std::function<void()> action);

  void reloadSystemFonts();

  // See tessel/app.h. The reason is kept for the top-level window's answer
  // to the system's question whether the session may end.
  bool setSessionEndBlocked(const QString& reason);
  const QString& sessionEndBlockReason() const { return sessionEndBlockReason_; }
  void setSessionEndAction(std::function<void()> action) {
    sessionEndAction_ = std::move(action);
  }
  // The session ends: runs the application's action, once.
  void sessionEnds();

 private:
  Engine() = default;

  QString assetsPath_;
  BinaryMessenger messenger_{this};
  std::map<std::string, std::unique_ptr<Registrar>> registrars_;
  View* view_ = nullptr;
  std::unique_ptr<QWidget> pendingRoot_;
  // The application's own window in place of the view; while there is one,
  // no frame is reported.
  std::unique_ptr<QWidget> windowInsteadOfView_;
  TesselFrameCallback frameCallback_ = nullptr;
  void* frameCallbackData_ = nullptr;
  bool frameShown_ = false;
  std::vector<std::function<void()>> afterFirstFrame_;
  QString sessionEndBlockReason_;
  std::function<void()> sessionEndAction_;
};

// The engine that runs the application of this process, for the app-facing
// API. Null when none runs.
Engine* runningEngine();

}  // namespace tessel::internal
