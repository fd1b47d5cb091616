// Listing the serial ports and looking one up, through libserialport.
#pragma once

#include <QString>
#include <QStringList>

namespace nemora {

// The port names in the order the library enumerates them; nothing is sorted
// or removed. A failure that the library reports with code 0 gives an empty
// list. Throws SerialError, UnexplainedSerialError or LibraryError.
QStringList listPortNames();

// Looks the port up by name and releases it again; the port is never opened.
// A failure that the library reports with code 0 is ignored. Throws like
// listPortNames.
void probePort(const QString& name);

}  // namespace nemora
