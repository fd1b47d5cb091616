// The report when standard output is not a terminal (a file, a pipe): plain
// lines for the events worth telling (found, writing, verifying once the
// read-back begins, done with its outcome and what to do), the ports that
// --watch leaves alone at its start, and the summary.
#pragma once

#include "device_event.h"

namespace nemora::flash {

class LineReport : public RunReport {
 public:
  void deviceEvent(const DeviceEvent& event) override;
  void summary(const RunSummary& summary) override;
  void presentAtStart(const QStringList& ports) override;
};

}  // namespace nemora::flash
