// What happens to one device during a run, as the reports and the record
// tell it. The events of one port come in this order: found (--watch only),
// start, progress (each time the whole percentage changes), done.
#pragma once

#include <QString>
#include <optional>

namespace nemora::flash {

struct DeviceEvent {
  enum class Kind { Found, Start, Progress, Done };

  Kind kind = Kind::Found;
  QString port;
  // Progress: the write's progress, 0 to 100, as the wizard's ring shows it.
  int progress = 0;
  // Done: the outcome's name (outcomeName, or "failed" for a write that
  // ended with an error of its own, "interrupted" for one that a signal
  // stopped), why in English, the uploader's exit code when it has one, and
  // the seconds since the start.
  QString outcome;
  QString reason;
  std::optional<int> returnCode;
  double seconds = 0;
  bool written = false;
};

// How many devices a run wrote, and how many it failed to.
struct RunSummary {
  int written = 0;
  int failed = 0;
};

// Receives a run's events as they happen, and its summary at the end.
class RunReport {
 public:
  virtual ~RunReport() = default;
  virtual void deviceEvent(const DeviceEvent& event) = 0;
  virtual void summary(const RunSummary& summary) = 0;
};

}  // namespace nemora::flash
