// The pieces of text that the reports share.
#pragma once

#include <QByteArray>
#include <QString>

#include "device_event.h"

namespace nemora::flash {

// Seconds with one decimal, such as "5.2".
QString secondsText(double seconds);

// "2 written, 1 failed".
QString summaryText(const RunSummary& summary);

// A done event in words: "written in 5.2 s", or why not.
QString doneText(const DeviceEvent& event);

// Writes text to standard output (or error) at once, so that whoever reads
// the stream sees each report as it happens.
void writeOut(const QByteArray& text);
void writeErr(const QByteArray& text);

}  // namespace nemora::flash
