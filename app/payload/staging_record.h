// What one staging pass wrote into the working directory. The write step
// starts an uploader only when it finds there exactly what staging wrote.
#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>
#include <memory>

#include "output_file.h"
#include "uploader_layout.h"

namespace nemora {

// A file that staging wrote: its name relative to the working directory and
// the SHA-256 of the bytes written.
struct WrittenFile {
  QString name;
  QByteArray sha256;

  friend bool operator==(const WrittenFile&, const WrittenFile&) = default;
};

// The files of one pass in the order they were written. Empty when no
// staging of the pass has completed.
using StagingRecord = QList<WrittenFile>;

QByteArray contentDigest(QByteArrayView bytes);

// Throws FileSystemError unless the file at name, relative to the layout's
// working directory, is in the record and is still what staging wrote
// there: a regular file of the user, not a link, with the same content.
// Returns the file kept open as it was read (output_file.h).
std::unique_ptr<KeptFile> checkStagedFile(const UploaderLayout& layout,
                                          const StagingRecord& record, const QString& name);

// The same for a file elsewhere that must hold what staging wrote to name:
// the delivered folder's copy that it was copied from.
std::unique_ptr<KeptFile> checkFileHoldsStaged(const QString& path, const StagingRecord& record,
                                               const QString& name);

// Throws FileSystemError, naming the first stranger, unless the uploader's
// folder holds only what this pass's staging wrote there, the plain payloads
// and what writing those files leaves for a moment (or, after a crash, for
// good). Windows looks for a program's libraries in the program's own folder
// before the system's, so a stranger there could run inside the uploader.
void checkUploaderFolderHoldsOnlyOurs(const UploaderLayout& layout, const StagingRecord& record);

}  // namespace nemora
