#include "usb_devices.h"

// Where no USB list is taken, a detection that finds no port says what it
// always said.

namespace nemora {

std::optional<UsbDeviceList> listUsbDevices() { return std::nullopt; }

}  // namespace nemora
