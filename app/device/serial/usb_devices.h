// The USB devices that the system has present, listed beside the serial
// ports. When no new port appears after the cable went into the device, what
// arrived on the bus in between tells two common causes apart: a device that
// has no working driver arrives without a port, and a cable that only
// charges brings no device at all. Only Windows lists them here; elsewhere
// the list is never taken, and detection says what it always said.
#pragma once

#include <QList>
#include <QString>
#include <optional>

namespace nemora {

struct UsbDevice {
  // The system's name for this one device, the same for as long as it stays.
  QString instanceId;
  // The system's problem code for it (CM_PROB_*), 0 when it has none.
  unsigned problemCode = 0;
  // The driver service that runs it; empty when no driver is installed.
  QString service;
};
using UsbDeviceList = QList<UsbDevice>;

// The USB devices present now; none when the list cannot be taken (a
// DEBUG line then says why) and on systems where it is not taken.
std::optional<UsbDeviceList> listUsbDevices();

// Whether a driver runs the device: it has one, and no problem.
bool hasWorkingDriver(const UsbDevice& device);

// What the USB lists taken with the two port lists tell about a detection
// that found no new port.
enum class NoPortCause {
  Unknown,              // a list is missing, or devices came and all work
  DeviceWithoutDriver,  // a device arrived that no driver runs
  NoUsbDevice,          // no device arrived at all
};

// The devices in after that before lacks, in after's order.
UsbDeviceList arrivedUsbDevices(const UsbDeviceList& before, const UsbDeviceList& after);

NoPortCause noPortCause(const std::optional<UsbDeviceList>& before,
                        const std::optional<UsbDeviceList>& after);

}  // namespace nemora
