// Reading a payload file into memory in one piece.
#pragma once

#include <QString>

#include "payload_buffer.h"

namespace nemora {

// The whole content of the file at path. Throws FileSystemError when it
// cannot be opened or read.
PayloadBuffer readWholeFile(const QString& path);

}  // namespace nemora
