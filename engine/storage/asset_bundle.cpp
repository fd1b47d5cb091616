/*
 * Loads assets as files below a root directory and delivers their bytes, or AssetNotFound, through
 * a future.
 */
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPromise>
#include <QTimer>
#include <memory>

#include "tessel/storage.h"

namespace tessel {

AssetNotFound::AssetNotFound(const QString& key)
    : std::runtime_error(QStringLiteral("Unable to load asset: \"%1\"").arg(key).toStdString()) {}

AssetBundle::AssetBundle(QString root) : root_(std::move(root)) {}

QFuture<QByteArray> AssetBundle::load(const QString& key) const {
  // QPromise cannot be copied, so the timer's callback shares ownership of it. The callback holds
  // path and key by value and does not use the bundle, which may be gone by then.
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
      // Missing files, directories and files that cannot be opened all give this error.
      promise->setException(std::make_exception_ptr(AssetNotFound(key)));
    }
    promise->finish();
  });
  return future;
}

}  // namespace tessel
