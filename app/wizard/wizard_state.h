// The wizard's state record. Only the controller changes it.
#pragma once

#include <QString>
#include <QStringList>
#include <optional>

#include "step.h"
#include "usb_devices.h"
#include "verification.h"

namespace nemora {

struct WizardState {
  Step currentStep = Step::Introduction;
  QStringList portsBefore;
  QStringList portsAfter;
  std::optional<QString> devicePort;
  double progressRatio = 0.1;
  QString writeHeaderText;
  QString writeMessage;
  bool showDetails = false;
  bool nextEnabled = true;
  bool backEnabled = true;
  // The uploader's error stream as it arrived, then the return-code line.
  QString uploadLog;
  // The uploader's exit code; none while the write runs or when none came.
  std::optional<int> uploadReturnCode;
  // The group that the user must join to use serial ports, when they are
  // outside it and it can be told: the connection step says how, before the
  // device is plugged in.
  std::optional<QString> missingSerialPortGroup;
  // The uploader could not open the port for want of that right: the fixed
  // failure view says the same, when the group can be told.
  bool portAccessDenied = false;
  // The uploader could not open the port because another program had it
  // open: the fixed failure view says to close that program.
  bool portBusy = false;
  // What the USB devices listed with the ports tell of a detection that
  // found no new port (Windows only; elsewhere always Unknown).
  NoPortCause noPortCause = NoPortCause::Unknown;
  // No uploader could be started, and the system's security settings
  // refused at least one start.
  bool uploaderBlocked = false;
  // The uploader opened the port, but the serial driver refused its settings.
  bool portSettingsRefused = false;
  // The last write ended before it began: there was no port to write to.
  bool uploadHadNoPort = false;
  // Whether the last write's flash was read back and matched; none while it
  // runs, and before the first.
  std::optional<Verification> verification;
  // How many whole seconds the running uploader has printed nothing, once
  // that is long enough to tell the user; none while it prints, and when no
  // write runs.
  std::optional<int> silentSeconds;
};

}  // namespace nemora
