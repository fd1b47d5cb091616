#include "usb_devices.h"

#include <algorithm>

namespace nemora {

bool hasWorkingDriver(const UsbDevice& device) {
  return device.problemCode == 0 && !device.service.isEmpty();
}

UsbDeviceList arrivedUsbDevices(const UsbDeviceList& before, const UsbDeviceList& after) {
  UsbDeviceList arrived;
  for (const UsbDevice& device : after) {
    const bool known = std::any_of(before.cbegin(), before.cend(), [&device](const UsbDevice& old) {
      return old.instanceId.compare(device.instanceId, Qt::CaseInsensitive) == 0;
    });
    if (!known) arrived.append(device);
  }
  return arrived;
}

NoPortCause noPortCause(const std::optional<UsbDeviceList>& before,
                        const std::optional<UsbDeviceList>& after) {
  if (!before || !after) return NoPortCause::Unknown;
  const UsbDeviceList arrived = arrivedUsbDevices(*before, *after);
  if (arrived.isEmpty()) return NoPortCause::NoUsbDevice;
  // A device that works brought no port for some other reason, of which the
  // lists tell nothing.
  const bool withoutDriver = std::any_of(arrived.cbegin(), arrived.cend(),
                                         [](const UsbDevice& d) { return !hasWorkingDriver(d); });
  return withoutDriver ? NoPortCause::DeviceWithoutDriver : NoPortCause::Unknown;
}

}  // namespace nemora
