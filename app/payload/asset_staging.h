// Staging: copies the uploader and the encrypted payloads out of the asset
// bundle into the working directory.
#pragma once

#include <QFuture>
#include <QString>

#include "output_file.h"
#include "tessel/app.h"

namespace nemora {

// Copies the asset "assets/" + sourceName of bundle to destinationName below
// the working directory, creating the directories on the way, and completes
// with the written file's full path. An existing file gets exactly the
// asset's bytes. Fails with the bundle's AssetNotFound, FileSystemError or
// UnsafeDirectoryError. Continuations run on the application's thread.
QFuture<QString> saveFileFromAssets(const tessel::AssetBundle& bundle, const QString& sourceName,
                                    const QString& destinationName,
                                    OutputFileMode mode = OutputFileMode::Data);

// Stages the rows of stagingRows() one after the other and completes once
// all are written. Stops at the first row that fails and fails with its
// error; the rows before it stay staged.
QFuture<void> moveFiles(const tessel::AssetBundle& bundle);

}  // namespace nemora
