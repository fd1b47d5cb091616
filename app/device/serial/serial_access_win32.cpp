#include "serial_access.h"

// Windows gives a user access to a serial port without any group; a port
// that cannot be opened is in use or gone, and the fixed failure texts say
// what to do about that.

namespace nemora {

bool userLacksSerialPortAccess() { return false; }

bool logShowsSerialPortAccessDenied(const QString&) { return false; }

}  // namespace nemora
