// The work that the wizard's Next action starts or runs. Each operation
// returns its result to the controller, which alone changes the wizard's
// state. The product's work is in app/product_work.h; tests bring their own.
#pragma once

#include <QFuture>
#include <QString>
#include <QStringList>
#include <memory>
#include <optional>

#include "staging_record.h"
#include "upload_job.h"
#include "uploader_layout.h"
#include "usb_devices.h"

namespace nemora {

class WizardWork {
 public:
  virtual ~WizardWork() = default;

  // Copies the uploader and the encrypted payloads into the working
  // directory and completes with the record of what it wrote; started and
  // not awaited.
  virtual QFuture<StagingRecord> copyAssetsToWorkingDirectory(const UploaderLayout& layout) = 0;
  virtual bool isFirmwareVersionSupported() = 0;
  // The serial ports present now, in the library's order. Throws when the
  // serial library fails.
  virtual QStringList listPortNames() = 0;
  // Looks the port up without opening it. Throws like listPortNames.
  virtual void probePort(const QString& name) = 0;
  // The USB devices present now, listed with the ports; none when the list
  // cannot be taken, and where the system's list is not used.
  virtual std::optional<UsbDeviceList> listUsbDevices() { return std::nullopt; }
  // The group that serial ports belong to, by name, when the user is outside
  // it, as far as the system tells before a port is opened; none when the
  // user may use them or no group can be told.
  virtual std::optional<QString> missingSerialPortGroup() = 0;
  // Whether the uploader's log shows that it could not open the port for
  // want of that right.
  virtual bool logShowsPortAccessDenied(const QString& log) = 0;
  // Whether the uploader's log shows that it could not open the port
  // because another program had it open.
  virtual bool logShowsPortBusy(const QString& log) = 0;
  // A job that writes the firmware through devicePort; not started yet. It
  // runs only an uploader that staged records (empty when this pass's
  // staging has not completed).
  virtual std::unique_ptr<UploadJob> makeUploadJob(const UploaderLayout& layout,
                                                   const std::optional<QString>& devicePort,
                                                   const StagingRecord& staged) = 0;
};

}  // namespace nemora
