// Staging: copies the uploader and the encrypted payloads out of the asset
// bundle into the working directory.
#pragma once

#include <QFuture>
#include <QString>

#include "output_file.h"
#include "staging_record.h"
#include "tessel/storage.h"
#include "uploader_layout.h"

namespace nemora {

// Copies the asset "assets/" + sourceName of bundle to destinationName below
// the layout's working directory, creating the directories on the way, and
// completes with the written file's full path. Whatever lay at that name is
// replaced by a new file of exactly the asset's bytes. Fails with the
// bundle's AssetNotFound, FileSystemError or UnsafeDirectoryError.
// Continuations run on the application's thread.
QFuture<QString> saveFileFromAssets(const tessel::AssetBundle& bundle, const UploaderLayout& layout,
                                    const QString& sourceName, const QString& destinationName,
                                    OutputFileMode mode = OutputFileMode::Data);

// Copies the layout's staged files one after the other and completes with
// the record of what it wrote once all are written. Stops at the first file
// that fails and fails with its error; the files before it stay.
QFuture<StagingRecord> copyAssetsToWorkingDirectory(const tessel::AssetBundle& bundle,
                                                    const UploaderLayout& layout);

}  // namespace nemora
