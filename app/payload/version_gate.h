// The firmware version gate: the firmware payload's file name must carry a
// version such as V1100 (1.1.00).
#pragma once

#include <QString>
#include <optional>

#include "uploader_layout.h"

namespace nemora {

// The dotted version that fileName carries, such as "1.1.00" for
// "Nemora01_V1100.enc": the last run of three or four digits between two
// other characters. None when it carries no such run.
std::optional<QString> firmwareVersion(const QString& fileName = kFirmwareFileName);

// Whether fileName carries a supported version. When it holds a version
// candidate, prints the dotted version as a DEBUG line.
bool isFirmwareVersionSupported(const QString& fileName = kFirmwareFileName);

}  // namespace nemora
