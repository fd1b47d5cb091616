// The report on a terminal: one line per device under way, its progress bar
// redrawn in place with ANSI cursor movement; a device that is done leaves
// its final line above them, and the summary comes last.
#pragma once

#include <QString>
#include <vector>

#include "device_event.h"

namespace nemora::flash {

class TerminalReport : public RunReport {
 public:
  void deviceEvent(const DeviceEvent& event) override;
  void summary(const RunSummary& summary) override;

 private:
  struct Live {
    QString port;
    bool writing = false;
    int progress = 0;
  };

  Live& live(const QString& port);
  // Rewrites the devices under way below the lines that are final now.
  void redraw(const QString& finalLine = QString());

  // In the order they appeared.
  std::vector<Live> live_;
  // How many lines the devices under way take on the screen now.
  int drawn_ = 0;
};

}  // namespace nemora::flash
