// The firmware version gate: the firmware payload's file name must carry a
// version such as V1100 (1.1.00).
#pragma once

#include <QString>

#include "uploader_layout.h"

namespace nemora {

// Whether fileName carries a supported version. When it holds a version
// candidate, prints the dotted version as a DEBUG line.
bool isFirmwareVersionSupported(const QString& fileName = kFirmwareFileName);

}  // namespace nemora
