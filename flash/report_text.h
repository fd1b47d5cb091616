// The pieces of text that the reports share.
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include "device_event.h"

namespace nemora::flash {

// Seconds with one decimal, such as "5.2".
QString secondsText(double seconds);

// "yes", "no" or "skipped", as the events and the record give it.
QString verifiedName(Verified verified);

// "2 written, 1 failed"; for --watch, which counts attempts, "3 written,
// 1 attempt failed"; with --no-verify followed by "; not verified
// (--no-verify)".
QString summaryText(const RunSummary& summary);

// A done event in words, with what to do next: "written and verified in
// 5.2 s — unplug", "written in 5.2 s, not verified — unplug" for --no-verify,
// or why not.
QString doneText(const DeviceEvent& event);

// The line that tells a --watch run's state, such as "waiting for a device
// (2 of 3 written) — firmware 1.1.00".
QString watchStatusText(const WatchStatus& status, const QString& firmwareVersion);

// The line that names the ports that --watch leaves alone at its start.
QString presentAtStartText(const QStringList& ports);

// --list's word on standard error when there is no port.
QString noPortsText();

// Writes text to standard output (or error) at once, so that whoever reads
// the stream sees each report as it happens.
void writeOut(const QByteArray& text);
void writeErr(const QByteArray& text);

}  // namespace nemora::flash
