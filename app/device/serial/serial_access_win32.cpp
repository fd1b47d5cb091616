#include "port_open_failure.h"
#include "serial_access.h"

// Windows gives a user access to a serial port without any group; a port
// that cannot be opened is in use or gone.

namespace nemora {

std::optional<QString> missingSerialPortGroup() { return std::nullopt; }

bool logShowsSerialPortAccessDenied(const QString&) { return false; }

// Windows never shares a serial port: CreateFile on a port that another
// program has open fails with ERROR_ACCESS_DENIED. avrdude ends its
// port-open line with the system's message for that error, in the system's
// language, which reaches the log decoded from the ANSI code page.
bool logShowsSerialPortBusy(const QString& log) {
  return logShowsPortOpenFailure(
      log, {QStringLiteral("Access is denied."), QStringLiteral("アクセスが拒否されました。")});
}

}  // namespace nemora
