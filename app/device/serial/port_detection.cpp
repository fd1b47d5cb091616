/*
 * Compares two port listings, by length first and only then by name.
 */
#include "port_detection.h"

namespace nemora {

bool portCountShowsDevice(const QStringList& portsBefore, const QStringList& portsAfter) {
  return portsAfter.size() - portsBefore.size() == 1;
}

QStringList addedPortNames(const QStringList& portsBefore, const QStringList& portsAfter) {
  QStringList names;
  for (const QString& name : portsAfter) {
    if (!portsBefore.contains(name, Qt::CaseSensitive)) names.append(name);
  }
  return names;
}

std::optional<QStringList> newPortNames(const QStringList& portsBefore,
                                        const QStringList& portsAfter) {
  // With A, B before and B, C, D after, 3 - 2 is 1, so C and D are returned; equal lengths give
  // none even when a name changed.
  if (!portCountShowsDevice(portsBefore, portsAfter)) return std::nullopt;
  return addedPortNames(portsBefore, portsAfter);
}

}  // namespace nemora
