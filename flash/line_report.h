// The report when standard output is not a terminal (a file, a pipe): plain
// lines for the events worth telling (found, writing, done with its outcome)
// and the summary.
#pragma once

#include "device_event.h"

namespace nemora::flash {

class LineReport : public RunReport {
 public:
  void deviceEvent(const DeviceEvent& event) override;
  void summary(const RunSummary& summary) override;
};

}  // namespace nemora::flash
