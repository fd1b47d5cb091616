// The firmware version gate: the firmware payload's file name must carry a
// version such as V1100 (1.1.00).
#pragma once

#include <QString>

#include "process_values.h"

namespace nemora {

// True when fileName holds no supported version. Otherwise stores the dotted
// version in processValues().firmwareVersion, prints it as a DEBUG line and
// returns false. With no version candidate, firmwareVersion is left alone.
bool checkFirmwareVersion(const QString& fileName = processValues().firmwareFileName);

}  // namespace nemora
