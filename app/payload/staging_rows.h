// The files that staging copies from the asset bundle into the working
// directory, in the order in which they are copied.
#pragma once

#include <QList>
#include <QString>

#include "output_file.h"

namespace nemora {

struct StagingRow {
  // The file's name below the bundle's "assets/" folder.
  QString sourceName;
  // Its destination, relative to the working directory.
  QString destinationName;
  OutputFileMode mode = OutputFileMode::Data;
};

// The uploader of the build's platform first, then the firmware payload and
// the uploader configuration payload.
QList<StagingRow> stagingRows();

}  // namespace nemora
