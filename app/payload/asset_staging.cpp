#include "asset_staging.h"

#include <QCoreApplication>
#include <QPromise>
#include <memory>
#include <stdexcept>

#include "diagnostics.h"
#include "process_values.h"
#include "settled_future.h"
#include "staging_rows.h"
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
  QList<StagingRow> rows;
  QPromise<void> promise;
};

void stageFrom(const std::shared_ptr<Staging>& staging, qsizetype index) {
  if (index == staging->rows.size()) {
    staging->promise.finish();
    return;
  }
  QObject* context = QCoreApplication::instance();
  const StagingRow& row = staging->rows.at(index);
  saveFileFromAssets(staging->bundle, row.sourceName, row.destinationName, row.mode)
      .then(context, [staging, index](QString) { stageFrom(staging, index + 1); })
      .onFailed(context, [staging] {
        staging->promise.setException(std::current_exception());
        staging->promise.finish();
      });
}

}  // namespace

QFuture<QString> saveFileFromAssets(const tessel::AssetBundle& bundle, const QString& sourceName,
                                    const QString& destinationName, OutputFileMode mode) {
  QObject* context = nullptr;
  QFuture<QByteArray> asset;
  try {
    context = applicationContext();
    debugLine(QStringLiteral("Movefile from assets/") + sourceName + QStringLiteral(" to ") +
              workingDirectory() + destinationName);
    asset = bundle.load(QStringLiteral("assets/") + sourceName);
  } catch (...) {
    return failedFuture<QString>(std::current_exception());
  }
  return asset.then(context, [destinationName, mode](QByteArray bytes) {
    const QString path = prepareWorkingPath(destinationName);
    writeOutputFile(path, bytes, mode);
    return path;
  });
}

QFuture<void> moveFiles(const tessel::AssetBundle& bundle) {
  try {
    applicationContext();
  } catch (...) {
    return failedFuture<void>(std::current_exception());
  }
  auto staging = std::make_shared<Staging>(Staging{bundle, stagingRows(), QPromise<void>()});
  QFuture<void> done = staging->promise.future();
  staging->promise.start();
  stageFrom(staging, 0);
  return done;
}

}  // namespace nemora
