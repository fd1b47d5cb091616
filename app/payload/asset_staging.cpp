/*
 * Writes bundled assets to the working directory through chained futures. saveAsset loads one
 * asset and writes it on the application's thread; stageFrom calls it for one file after another,
 * and each success starts the next. The Staging object carries the record and the promise from
 * step to step.
 */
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
  // Checked before use, because the continuations need an object whose thread can run them.
  QObject* application = QCoreApplication::instance();
  if (!application) throw std::logic_error("Staging needs a running QCoreApplication");
  return application;
}

// Writes the asset and completes with what it wrote.
QFuture<WrittenFile> saveAsset(const tessel::AssetBundle& bundle, const UploaderLayout& layout,
                               const QString& sourceName, const QString& destinationName,
                               OutputFileMode mode) {
  QObject* context = nullptr;
  QFuture<QByteArray> asset;
  // Errors thrown before the load has started become a failed future, so callers have a single
  // failure path to handle.
  try {
    context = applicationContext();
    debugLine(QStringLiteral("Movefile from assets/") + sourceName + QStringLiteral(" to ") +
              layout.pathOf(destinationName));
    asset = bundle.load(QStringLiteral("assets/") + sourceName);
  } catch (...) {
    return failedFuture<WrittenFile>(std::current_exception());
  }
  // The names and the layout are captured by value, since the caller's references may be gone when
  // the asset arrives. The digest is taken from the bytes in memory, not read back from the disk.
  return asset.then(context, [layout, destinationName, mode](QByteArray bytes) {
    writeOutputFile(prepareWorkingPath(layout, destinationName), bytes, mode);
    return WrittenFile{destinationName, contentDigest(bytes)};
  });
}

// Shared by the pending continuations, which keep it alive after copyAssetsToWorkingDirectory has
// returned.
struct Staging {
  tessel::AssetBundle bundle;
  UploaderLayout layout;
  StagingRecord record;
  QPromise<StagingRecord> promise;
};

// Stages the file at index and then calls itself for the next. With two files, indexes 0 and 1
// write and index 2 completes the promise; an empty list completes at once with an empty record.
void stageFrom(const std::shared_ptr<Staging>& staging, qsizetype index) {
  if (index == staging->layout.stagedFiles.size()) {
    staging->promise.addResult(staging->record);
    staging->promise.finish();
    return;
  }
  QObject* context = QCoreApplication::instance();
  const StagedFile& file = staging->layout.stagedFiles.at(index);
  saveAsset(staging->bundle, staging->layout, file.sourceName, file.destinationName, file.mode)
      .then(context,
            [staging, index](const WrittenFile& written) {
              // Appended only after the write succeeded, so the record follows the order of
              // stagedFiles.
              staging->record.append(written);
              stageFrom(staging, index + 1);
            })
      .onFailed(context, [staging] {
        // A failed save skips the continuation above and arrives here, so no later file is
        // started.
        staging->promise.setException(std::current_exception());
        staging->promise.finish();
      });
}

}  // namespace

// The last step only joins a path from its captured layout, so it can run in whichever thread
// completes the save.
QFuture<QString> saveFileFromAssets(const tessel::AssetBundle& bundle, const UploaderLayout& layout,
                                    const QString& sourceName, const QString& destinationName,
                                    OutputFileMode mode) {
  return saveAsset(bundle, layout, sourceName, destinationName, mode)
      .then(QtFuture::Launch::Sync,
            [layout](const WrittenFile& written) { return layout.pathOf(written.name); });
}

QFuture<StagingRecord> copyAssetsToWorkingDirectory(const tessel::AssetBundle& bundle,
                                                    const UploaderLayout& layout) {
  try {
    // Called for its check alone: stageFrom takes the application instance without testing it.
    applicationContext();
  } catch (...) {
    return failedFuture<StagingRecord>(std::current_exception());
  }
  auto staging = std::make_shared<Staging>(Staging{bundle, layout, {}, QPromise<StagingRecord>()});
  QFuture<StagingRecord> done = staging->promise.future();
  // Started before stageFrom, which can finish the promise before it returns.
  staging->promise.start();
  stageFrom(staging, 0);
  return done;
}

}  // namespace nemora
