#include "asset_staging.h"

#include <QCoreApplication>
#include <QPromise>
#include <memory>
#include <stdexcept>

#include "diagnostics.h"
#include "settled_future.h"
#include "working_path.h"

namespace nemora {
namespace {

// The object whose thread runs the continuations: the application's.
QObject* applicationContext() {
  QObject* application = QCoreApplication::instance();
  if (!application) throw std::logic_error("Staging needs a running QCoreApplication");
  return application;
}

struct Staging {
  tessel::AssetBundle bundle;
  UploaderLayout layout;
  QPromise<void> promise;
};

void stageFrom(const std::shared_ptr<Staging>& staging, qsizetype index) {
  if (index == staging->layout.stagedFiles.size()) {
    staging->promise.finish();
    return;
  }
  QObject* context = QCoreApplication::instance();
  const StagedFile& file = staging->layout.stagedFiles.at(index);
  saveFileFromAssets(staging->bundle, staging->layout, file.sourceName, file.destinationName,
                     file.mode)
      .then(context, [staging, index](QString) { stageFrom(staging, index + 1); })
      .onFailed(context, [staging] {
        staging->promise.setException(std::current_exception());
        staging->promise.finish();
      });
}

}  // namespace

QFuture<QString> saveFileFromAssets(const tessel::AssetBundle& bundle, const UploaderLayout& layout,
                                    const QString& sourceName, const QString& destinationName,
                                    OutputFileMode mode) {
  QObject* context = nullptr;
  QFuture<QByteArray> asset;
  try {
    context = applicationContext();
    debugLine(QStringLiteral("Movefile from assets/") + sourceName + QStringLiteral(" to ") +
              layout.pathOf(destinationName));
    asset = bundle.load(QStringLiteral("assets/") + sourceName);
  } catch (...) {
    return failedFuture<QString>(std::current_exception());
  }
  return asset.then(context, [layout, destinationName, mode](QByteArray bytes) {
    const QString path = prepareWorkingPath(layout, destinationName);
    writeOutputFile(path, bytes, mode);
    return path;
  });
}

QFuture<void> copyAssetsToWorkingDirectory(const tessel::AssetBundle& bundle,
                                           const UploaderLayout& layout) {
  try {
    applicationContext();
  } catch (...) {
    return failedFuture<void>(std::current_exception());
  }
  auto staging = std::make_shared<Staging>(Staging{bundle, layout, QPromise<void>()});
  QFuture<void> done = staging->promise.future();
  staging->promise.start();
  stageFrom(staging, 0);
  return done;
}

}  // namespace nemora
