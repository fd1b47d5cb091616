#include "product_work.h"

#include "asset_staging.h"
#include "flashing_job.h"
#include "serial_access.h"
#include "serial_ports.h"
#include "version_gate.h"

namespace nemora {

QFuture<StagingRecord> ProductWork::copyAssetsToWorkingDirectory(const UploaderLayout& layout) {
  return nemora::copyAssetsToWorkingDirectory(bundle_, layout);
}

// Without nemora:: the name would find this method first, and it would call itself without end.
bool ProductWork::isFirmwareVersionSupported() { return nemora::isFirmwareVersionSupported(); }

QStringList ProductWork::listPortNames() { return nemora::listPortNames(); }

void ProductWork::probePort(const QString& name) { nemora::probePort(name); }

std::optional<UsbDeviceList> ProductWork::listUsbDevices() { return nemora::listUsbDevices(); }

std::optional<QString> ProductWork::missingSerialPortGroup() {
  return nemora::missingSerialPortGroup();
}

bool ProductWork::logShowsPortAccessDenied(const QString& log) {
  return logShowsSerialPortAccessDenied(log);
}

bool ProductWork::logShowsPortBusy(const QString& log) { return logShowsSerialPortBusy(log); }

std::unique_ptr<UploadJob> ProductWork::makeUploadJob(const UploaderLayout& layout,
                                                      const std::optional<QString>& devicePort,
                                                      const StagingRecord& staged) {
  // The caller owns the job.
  return std::make_unique<FlashingJob>(layout, devicePort, staged);
}

}  // namespace nemora
