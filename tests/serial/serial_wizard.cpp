/*
 * Builds a WizardController whose port listing and probing go to the real functions, while the
 * other work gets fixed answers. advanceTo() then drives it by pressing Next.
 */
#include "serial_wizard.h"

#include <QFuture>
#include <stdexcept>

#include "serial_ports.h"

namespace {

// Ignores the start, so an upload begun with it does nothing and reports no result.
class IdleJob : public nemora::UploadJob {
 public:
  void start() override {}
  void deviceGone() override {}
};

class SerialWork : public nemora::WizardWork {
 public:
  QFuture<nemora::StagingRecord> copyAssetsToWorkingDirectory(
      const nemora::UploaderLayout&) override {
    // Already finished when returned, so there is no copying to wait for.
    return QtFuture::makeReadyFuture(nemora::StagingRecord());
  }
  bool isFirmwareVersionSupported() override { return true; }
  QStringList listPortNames() override { return nemora::listPortNames(); }
  void probePort(const QString& name) override { nemora::probePort(name); }
  std::optional<QString> missingSerialPortGroup() override { return std::nullopt; }
  bool logShowsPortAccessDenied(const QString&) override { return false; }
  bool logShowsPortBusy(const QString&) override { return false; }
  std::unique_ptr<nemora::UploadJob> makeUploadJob(const nemora::UploaderLayout&,
                                                   const std::optional<QString>&,
                                                   const nemora::StagingRecord&) override {
    return std::make_unique<IdleJob>();
  }
};

}  // namespace

std::unique_ptr<nemora::WizardController> makeSerialWizard() {
  return std::make_unique<nemora::WizardController>(
      std::make_unique<SerialWork>(),
      nemora::makeUploaderLayout(QStringLiteral("/tmp"), nemora::kWorkingFolderName));
}

void advanceTo(nemora::WizardController& wizard, int step) {
  // A wizard already at or past the wanted step gets no press.
  while (nemora::stepIndex(wizard.state().currentStep) < step) {
    const int before = nemora::stepIndex(wizard.state().currentStep);
    wizard.onNextPressed();
    // The step is read right after the press, so it must change before onNextPressed() returns.
    // Staying put and skipping a step both throw.
    if (nemora::stepIndex(wizard.state().currentStep) != before + 1) {
      throw std::runtime_error("Next did not advance from step " + std::to_string(before));
    }
  }
}
