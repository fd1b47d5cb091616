// The right to use serial ports: whether the user lacks it, where the system
// lets that be told before a port is opened, and whether the uploader's log
// shows that it could not open its port for want of it, or because another
// program held the port. On Linux a serial device belongs to a group (dialout
// on Debian) that the user must be in; the wizard then says how to join it,
// by its name. Windows has no such rule, and its side never finds the right
// missing.
#pragma once

#include <QString>
#include <optional>

namespace nemora {

// The group that the serial devices belong to, by name, when the user is
// outside it; none when the user may use them or no group can be told.
std::optional<QString> missingSerialPortGroup();

// Whether the uploader's log shows that it could not open its port because
// the user lacked the permission.
bool logShowsSerialPortAccessDenied(const QString& log);

// Whether the uploader's log shows that it could not open its port because
// another program (a serial monitor, a second tool) had it open.
bool logShowsSerialPortBusy(const QString& log);

}  // namespace nemora
