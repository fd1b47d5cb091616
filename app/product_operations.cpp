/*
 * Fills the wizard's table of operations with the functions that do the work, and runs none of
 * them itself.
 */
#include "product_operations.h"

#include "device/flashing_job.h"
#include "device/port_detection.h"
#include "payload/asset_staging.h"
#include "payload/version_gate.h"
#include "tessel/app.h"

namespace nemora {

WizardOperations productOperations() {
  WizardOperations operations;
  // The bundle is fetched each time the operation runs, not when the table is built.
  operations.moveFiles = [] { return moveFiles(tessel::AssetBundle::fromEngine()); };
  operations.checkFirmwareVersion = [] { return checkFirmwareVersion(); };
  operations.recordPortsBefore = recordPortsBefore;
  operations.detectDevicePort = detectDevicePort;
  operations.uploadFirmware = [](_MyStatefulWidgetState& wizard,
                                 const std::optional<QString>& devicePort) {
    return uploadFirmware(wizard, devicePort);
  };
  return operations;
}

}  // namespace nemora
