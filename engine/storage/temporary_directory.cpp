#include <QDir>
#include <QPromise>
#include <QTimer>
#include <memory>

#include "system_temporary_directory.h"
#include "tessel/storage.h"

namespace tessel {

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

}  // namespace tessel
