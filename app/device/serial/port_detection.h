// Finding the device's serial port by the difference between the port list
// taken before the cable is plugged into the device and the one taken after.
#pragma once

#include <QString>
#include <QStringList>
#include <optional>

namespace nemora {

// The device counts as found when exactly one port more is listed after the
// cable went in. Only the lengths decide, not the names.
bool portCountShowsDevice(const QStringList& portsBefore, const QStringList& portsAfter);

// The names in portsAfter that portsBefore lacks (exact, case-sensitive), in
// the order of portsAfter: the ports that are new, whatever the counts.
QStringList addedPortNames(const QStringList& portsBefore, const QStringList& portsAfter);

// When the count shows a device: the names in portsAfter that portsBefore
// lacks (exact, case-sensitive), in the order of portsAfter. The last of them
// is the device's port. The list can be empty (a name listed twice) or hold
// two names (one port went away while two came). Otherwise none.
std::optional<QStringList> newPortNames(const QStringList& portsBefore,
                                        const QStringList& portsAfter);

}  // namespace nemora
