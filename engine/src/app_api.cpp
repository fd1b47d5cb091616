// The app-facing API.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPromise>
#include <QTimer>
#include <QWidget>
#include <cstdio>
#include <cstdlib>

#include "engine.h"
#include "method_codec.h"
#include "system_temporary_directory.h"
#include "tessel/app.h"

namespace tessel {

namespace {

internal::Engine& engine() {
  internal::Engine* running = internal::runningEngine();
  if (!running) throw std::logic_error("no Tessel engine runs this application");
  return *running;
}

}  // namespace

void ensureInitialized() { engine(); }

void runApp(std::unique_ptr<QWidget> root) { engine().setRoot(std::move(root)); }

void runWithoutView(std::unique_ptr<QWidget> window) { engine().runWithoutView(std::move(window)); }

void afterFirstFrame(std::function<void()> action) { engine().afterFirstFrame(std::move(action)); }

MethodCallError::MethodCallError(QString code, const QString& message)
    : std::runtime_error(message.toStdString()), code_(std::move(code)) {}

MethodChannel::MethodChannel(QString name) : name_(std::move(name)) {}

QFuture<QVariant> MethodChannel::invokeMethod(const QString& method,
                                              const QVariant& arguments) const {
  auto promise = std::make_shared<QPromise<QVariant>>();
  QFuture<QVariant> future = promise->future();
  promise->start();
  try {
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
                                  promise->setException(std::current_exception());
                                }
                                promise->finish();
                              });
  } catch (...) {
    promise->setException(std::current_exception());
    promise->finish();
  }
  return future;
}

AssetNotFound::AssetNotFound(const QString& key)
    : std::runtime_error(QStringLiteral("Unable to load asset: \"%1\"").arg(key).toStdString()) {}

AssetBundle::AssetBundle(QString root) : root_(std::move(root)) {}

AssetBundle AssetBundle::fromEngine() { return AssetBundle(engine().assetsPath()); }

QFuture<QByteArray> AssetBundle::load(const QString& key) const {
  auto promise = std::make_shared<QPromise<QByteArray>>();
  QFuture<QByteArray> future = promise->future();
  promise->start();
  const QString path = QDir(root_).filePath(key);
  // Loading completes on the event loop, never inside the call.
  QTimer::singleShot(0, [promise, path, key] {
    QFile file(path);
    if (QFileInfo(path).isFile() && file.open(QIODevice::ReadOnly)) {
      promise->addResult(file.readAll());
    } else {
      promise->setException(std::make_exception_ptr(AssetNotFound(key)));
    }
    promise->finish();
  });
  return future;
}

QString resolveTemporaryDirectory(const QString& systemPath) {
  QString path = systemPath;
  // A trailing separator is dropped, except where it is the root itself.
  while (path.size() > 1 && (path.endsWith(u'/') || path.endsWith(u'\\')) &&
         !(path.size() == 3 && path[1] == u':')) {
    path.chop(1);
  }
  if (path.isEmpty() || !QDir::isAbsolutePath(path) || !QDir().mkpath(path)) {
    throw std::runtime_error("Unable to get temporary directory");
  }
  return path;
}

QFuture<QString> temporaryDirectory() {
  auto promise = std::make_shared<QPromise<QString>>();
  QFuture<QString> future = promise->future();
  promise->start();
  QTimer::singleShot(0, [promise] {
    try {
      promise->addResult(resolveTemporaryDirectory(internal::systemTemporaryDirectory()));
    } catch (...) {
      promise->setException(std::current_exception());
    }
    promise->finish();
  });
  return future;
}

void exitProcess(int code) {
  std::fflush(nullptr);
  std::_Exit(code);
}

}  // namespace tessel
