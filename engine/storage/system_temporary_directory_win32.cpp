#include <QDir>

#include "system_temporary_directory.h"

namespace tessel::internal {

// %TEMP% below the user's profile, private to the user already.
QString systemTemporaryDirectory() { return QDir::toNativeSeparators(QDir::tempPath()); }

}  // namespace tessel::internal
