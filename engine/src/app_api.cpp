// The app-facing API.
#include <QPromise>
#include <QTimer>
#include <QWidget>
#include <cstdio>
#include <cstdlib>

#include "engine.h"
#include "method_codec.h"
#include "tessel/app.h"

namespace tessel {

namespace {

// Turns a missing engine into std::logic_error, so the functions below can use the reference
// without a null check.
internal::Engine& engine() {
  internal::Engine* running = internal::runningEngine();
  if (!running) throw std::logic_error("no Tessel engine runs this application");
  return *running;
}

}  // namespace

// The reference is dropped; only the check and its exception matter here.
void ensureInitialized() { engine(); }

void runApp(std::unique_ptr<QWidget> root) { engine().setRoot(std::move(root)); }

void runWithoutView(std::unique_ptr<QWidget> window) { engine().runWithoutView(std::move(window)); }

void afterFirstFrame(std::function<void()> action) { engine().afterFirstFrame(std::move(action)); }

bool setSessionEndBlocked(const QString& reason) { return engine().setSessionEndBlocked(reason); }

void setSessionEndAction(std::function<void()> action) {
  engine().setSessionEndAction(std::move(action));
}

MethodCallError::MethodCallError(QString code, const QString& message)
    : std::runtime_error(message.toStdString()), code_(std::move(code)) {}

MethodChannel::MethodChannel(QString name) : name_(std::move(name)) {}

QFuture<QVariant> MethodChannel::invokeMethod(const QString& method,
                                              const QVariant& arguments) const {
  // Shared because the reply callback is a std::function, which must be copyable, while QPromise
  // can only be moved.
  auto promise = std::make_shared<QPromise<QVariant>>();
  QFuture<QVariant> future = promise->future();
  promise->start();
  try {
    // The callback copies the method and channel names: the reply arrives later from the event
    // loop, when this MethodChannel may be gone.
    engine().messenger().send(name_, internal::encodeMethodCall({method, arguments}),
                              [promise, method, channel = name_](std::optional<QByteArray> reply) {
                                try {
                                  if (!reply) {
                                    throw MethodCallError(
                                        QStringLiteral("not-implemented"),
                                        QStringLiteral("No implementation found for method %1 on "
                                                       "channel %2")
                                            .arg(method, channel));
                                  }
                                  promise->addResult(internal::decodeEnvelope(*reply));
                                } catch (...) {
                                  // An exception must not escape into the event loop, so a failed
                                  // decode or a missing handler reaches the caller through the
                                  // future.
                                  promise->setException(std::current_exception());
                                }
                                promise->finish();
                              });
  } catch (...) {
    // Reached when no engine runs or encoding throws: the caller still gets a future, already
    // finished and failed.
    promise->setException(std::current_exception());
    promise->finish();
  }
  return future;
}

AssetBundle AssetBundle::fromEngine() { return AssetBundle(engine().assetsPath()); }

void exitProcess(int code) {
  // _Exit does not have to flush C streams and skips static destructors and atexit handlers, so
  // buffered output is written first.
  std::fflush(nullptr);
  std::_Exit(code);
}

}  // namespace tessel
