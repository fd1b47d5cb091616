// --json: one JSON object per line for each event on standard output. The
// keys are port and event ("found", "start", "progress", "verify",
// "verifyProgress", "done"), then progress (0 to 100) for progress and
// verifyProgress, and outcome, verified ("yes", "no" or "skipped"), reason,
// returnCode and seconds for done; a key that does not apply to the event is
// left out, as is returnCode when the uploader has no exit code. The
// summary, and the ports that --watch leaves alone at its start, go to
// standard error, so that standard output holds events alone.
#pragma once

#include <QByteArray>

#include "device_event.h"

namespace nemora::flash {

// The event's line, with its line break.
QByteArray jsonLine(const DeviceEvent& event);

class JsonReport : public RunReport {
 public:
  void deviceEvent(const DeviceEvent& event) override;
  void summary(const RunSummary& summary) override;
  void presentAtStart(const QStringList& ports) override;
};

}  // namespace nemora::flash
