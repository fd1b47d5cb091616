// The product's work behind the wizard's Next action: the asset bundle, the
// version gate, libserialport and the uploader.
#pragma once

#include "tessel/app.h"
#include "wizard_work.h"

namespace nemora {

class ProductWork : public WizardWork {
 public:
  explicit ProductWork(tessel::AssetBundle bundle) : bundle_(std::move(bundle)) {}

  QFuture<StagingRecord> copyAssetsToWorkingDirectory(const UploaderLayout& layout) override;
  bool isFirmwareVersionSupported() override;
  QStringList listPortNames() override;
  void probePort(const QString& name) override;
  std::optional<UsbDeviceList> listUsbDevices() override;
  std::optional<QString> missingSerialPortGroup() override;
  bool logShowsPortAccessDenied(const QString& log) override;
  bool logShowsPortBusy(const QString& log) override;
  std::unique_ptr<UploadJob> makeUploadJob(const UploaderLayout& layout,
                                           const std::optional<QString>& devicePort,
                                           const StagingRecord& staged) override;

 private:
  tessel::AssetBundle bundle_;
};

}  // namespace nemora
