// The line ends of a text file that the user opens in the system's own
// editor. avrdude on Windows ends its lines with "\r\n" and sometimes with
// "\n" alone; a saved log gets one kind throughout.
#pragma once

#include <QString>
#include <QStringView>

namespace nemora {

// "\r\n" on Windows, "\n" elsewhere.
QString systemLineEnding();

// text with each line break written as lineEnding. A line break is "\r\n",
// or a "\r" or "\n" alone; the log box shows each of them as one.
QString withLineEndings(QStringView text, QStringView lineEnding);

}  // namespace nemora
