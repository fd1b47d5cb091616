#include "serial_wizard.h"

#include <QFuture>
#include <stdexcept>

#include "port_detection.h"

std::unique_ptr<nemora::_MyStatefulWidgetState> makeSerialWizard() {
  nemora::WizardOperations operations;
  operations.moveFiles = [] { return QtFuture::makeReadyFuture(); };
  operations.checkFirmwareVersion = [] { return false; };
  operations.openUnsupportedVersionDialog = [] {};
  operations.recordPortsBefore = nemora::recordPortsBefore;
  operations.detectDevicePort = nemora::detectDevicePort;
  operations.uploadFirmware = [](nemora::_MyStatefulWidgetState&, const std::optional<QString>&) {
    return QtFuture::makeReadyFuture();
  };
  return std::make_unique<nemora::_MyStatefulWidgetState>(std::move(operations));
}

void advanceTo(nemora::_MyStatefulWidgetState& wizard, int step) {
  while (wizard.state().currentStep < step) {
    const int before = wizard.state().currentStep;
    wizard.onNextPressed();
    if (wizard.state().currentStep != before + 1) {
      throw std::runtime_error("Next did not advance from step " + std::to_string(before));
    }
  }
}
