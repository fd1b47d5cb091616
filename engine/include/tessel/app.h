// App-facing C++ API of the Tessel engine: what an application library needs
// of its toolkit.
#pragma once

#include <QByteArray>
#include <QFuture>
#include <QString>
#include <QVariant>
#include <functional>
#include <memory>
#include <stdexcept>

#include "tessel/storage.h"
#include "tessel/tessel_engine.h"

class QWidget;

namespace tessel {

// Makes sure that the application is bound to the engine that runs it. Call
// it before any other function of this header. Throws when no engine runs
// the application.
TESSEL_ENGINE_EXPORT void ensureInitialized();

// Shows root as the content of the engine's view. The view owns it.
TESSEL_ENGINE_EXPORT void runApp(std::unique_ptr<QWidget> root);

// Runs the application in a top-level window of its own, such as a notice,
// instead of a root in the view (in place of runApp): the view never shows,
// because the engine reports no drawn frame to its host from then on, and
// the host shows its window on the first frame. The engine owns window and
// shows it.
TESSEL_ENGINE_EXPORT void runWithoutView(std::unique_ptr<QWidget> window);

// Runs action on the UI thread once the view has drawn a frame on screen:
// the host shows its window on the first frame that the engine reports, and
// the action waits for that window's first frame. At once (on the event
// loop) when one has been drawn already. Work that the first frame does not
// need waits here, so that the user sees the window sooner. An application
// without a view (runWithoutView) reports no frame, and its actions never
// run.
TESSEL_ENGINE_EXPORT void afterFirstFrame(std::function<void()> action);

// The end of the desktop session: the user signs out, restarts or shuts down
// the PC. Windows only, where the host's top-level window hears of it; the
// Linux host ends on SIGTERM as on a close.
//
// While reason is not empty, a session end that programs may refuse is
// refused, and the system shows reason beside the program's window; an empty
// reason lets the session end again. Returns false when the system did not
// take the reason, though the refusal holds all the same; true where there
// is nothing to take it (Linux).
TESSEL_ENGINE_EXPORT bool setSessionEndBlocked(const QString& reason);

// Runs action when the session ends, before the system ends the process. It
// runs inside the window's message and must have done its work when it
// returns; the event loop does not run again.
TESSEL_ENGINE_EXPORT void setSessionEndAction(std::function<void()> action);

// A named method channel to the plug-ins of the host. Calls are encoded with
// the standard method codec; replies arrive asynchronously on the UI thread.
class TESSEL_ENGINE_EXPORT MethodChannel {
 public:
  explicit MethodChannel(QString name);

  // Completes with the plug-in's result, or fails with a MethodCallError
  // (the plug-in reported an error, or no plug-in serves the channel).
  QFuture<QVariant> invokeMethod(const QString& method, const QVariant& arguments = {}) const;

  const QString& name() const { return name_; }

 private:
  QString name_;
};

class TESSEL_ENGINE_EXPORT MethodCallError : public std::runtime_error {
 public:
  MethodCallError(QString code, const QString& message);
  const QString& code() const { return code_; }

 private:
  QString code_;
};

// The asset bundle (AssetBundle, with fromEngine above all) and the temporary
// directory are declared in tessel/storage.h.

// Ends the process at once with the exit code; nothing is cleaned up.
[[noreturn]] TESSEL_ENGINE_EXPORT void exitProcess(int code);

}  // namespace tessel
