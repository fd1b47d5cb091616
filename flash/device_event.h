// What happens to one device during a run, as the reports and the record
// tell it. The events of one port come in this order: found (--watch only),
// start, progress (each time the whole percentage changes), then, once the
// write has succeeded, verify and verify progress while the flash is read
// back, and done.
#pragma once

#include <QString>
#include <QStringList>
#include <optional>

namespace nemora::flash {

// Whether a device's flash was read back and found to hold the firmware.
enum class Verified {
  Yes,
  // Not written, or read back with other bytes, or the read-back failed.
  No,
  // --no-verify: nothing was read back.
  Skipped,
};

struct DeviceEvent {
  enum class Kind { Found, Start, Progress, Verify, VerifyProgress, Done };

  Kind kind = Kind::Found;
  QString port;
  // Progress: the write's progress, 0 to 100, as the wizard's ring shows it
  // during the write. VerifyProgress: the read-back's, 0 to 100, as the
  // uploader's bar of it shows it.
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
  Verified verified = Verified::No;
  // Done and not written: the run goes on watching, so that the device is
  // written again once it is unplugged and plugged in again.
  bool retriedWhenPluggedAgain = false;
};

// How many writes of a run succeeded, and how many failed. --watch counts
// attempts: a device that failed and was then written is among both.
struct RunSummary {
  int written = 0;
  int failed = 0;
  bool countsAttempts = false;
  // --no-verify: what was written was not read back.
  bool verifySkipped = false;
};

// Where a --watch run stands while it waits for devices.
struct WatchStatus {
  int written = 0;
  int failed = 0;
  // --count.
  std::optional<int> count;
  // The writes under way would reach the count: no further device is
  // started unless one of them fails.
  bool countInHand = false;
};

// Receives a run's events as they happen, and its summary at the end.
class RunReport {
 public:
  virtual ~RunReport() = default;
  virtual void deviceEvent(const DeviceEvent& event) = 0;
  virtual void summary(const RunSummary& summary) = 0;
  // --watch: the ports that were there at its start, which it leaves alone
  // until they have gone and come back; told once, at the start, when there
  // are any.
  virtual void presentAtStart(const QStringList& ports) { Q_UNUSED(ports); }
  // --watch: told at its start and whenever it changes, until the run ends.
  virtual void watching(const WatchStatus& status) { Q_UNUSED(status); }
};

}  // namespace nemora::flash
