// avrdude's line about a serial port that it could not open. The cause is
// the system's text at the end of that line: the same words elsewhere in the
// log tell nothing, since avrdude also echoes paths, and a folder name may
// hold anything.
#pragma once

#include <QString>
#include <QStringList>

namespace nemora {

// Whether the log holds avrdude's line for a port that it could not open,
// ending with one of the system's texts.
bool logShowsPortOpenFailure(const QString& log, const QStringList& systemTexts);

// Whether the log holds avrdude's line for a port that it opened but whose
// settings (baud rate, framing) the driver refused. Some versions of some
// USB serial drivers do so; updating the driver, or going back to an older
// one, is what helps. Only avrdude for Windows prints it.
bool logShowsPortSettingsRefused(const QString& log);

}  // namespace nemora
