#include <QFileDevice>
#include <cerrno>

#include "save_failure.h"

namespace nemora {

// Qt gives an open's failure as the system's text for errno.
bool saveLackedAccess(const QFileDevice& file) {
  return file.error() == QFileDevice::PermissionsError ||
         file.errorString().endsWith(qt_error_string(EACCES));
}

bool controlledFolderAccessOn() { return false; }

}  // namespace nemora
