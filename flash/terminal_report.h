// The report on a terminal: one line per device under way, its progress bar
// (the write's, then the read-back's) redrawn in place with ANSI cursor
// movement; a device that is done leaves its final line above them, and the
// summary comes last. While --watch waits, a line above the devices under
// way tells how far it has come.
#pragma once

#include <QString>
#include <QStringList>
#include <vector>

#include "device_event.h"

namespace nemora::flash {

class TerminalReport : public RunReport {
 public:
  // firmwareVersion is that of the firmware the run writes.
  explicit TerminalReport(QString firmwareVersion);

  void deviceEvent(const DeviceEvent& event) override;
  void summary(const RunSummary& summary) override;
  void presentAtStart(const QStringList& ports) override;
  void watching(const WatchStatus& status) override;

 private:
  struct Live {
    QString port;
    bool writing = false;
    // The flash is being read back; progress is then the read-back's.
    bool verifying = false;
    int progress = 0;
  };

  Live& live(const QString& port);
  // Rewrites the devices under way below the lines that are final now.
  void redraw(const QString& finalLine = QString());

  const QString firmwareVersion_;
  // In the order they appeared.
  std::vector<Live> live_;
  // --watch's line, while it watches.
  QString status_;
  // How many lines the status and the devices under way take on the screen
  // now.
  int drawn_ = 0;
};

}  // namespace nemora::flash
