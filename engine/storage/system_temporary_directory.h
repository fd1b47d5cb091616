// Where the operating system keeps the current user's temporary files.
#pragma once

#include <QString>

namespace tessel::internal {

// The system's temporary directory as the system writes it, before the
// provider trims and creates it.
QString systemTemporaryDirectory();

}  // namespace tessel::internal
