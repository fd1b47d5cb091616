#include <windows.h>
// After windows.h, which they build on.
#include <cfgmgr32.h>
#include <setupapi.h>

#include <memory>
#include <type_traits>

#include "diagnostics.h"
#include "usb_devices.h"

// The devices of the USB enumerator, as Device Manager shows them: SetupAPI
// lists those present, CfgMgr32 says whether each has a problem, and the
// device's registry properties name its driver service. A device without a
// driver appears there, under "Other devices" with problem code 28, while no
// COM port appears for it.

namespace nemora {

namespace {

struct DeviceSetCloser {
  void operator()(HDEVINFO set) const { SetupDiDestroyDeviceInfoList(set); }
};
using DeviceSet = std::unique_ptr<std::remove_pointer_t<HDEVINFO>, DeviceSetCloser>;

QString lastErrorText(const char* call) {
  return QStringLiteral("%1 failed: %2").arg(QLatin1String(call), qt_error_string(-1));
}

QString instanceId(HDEVINFO set, SP_DEVINFO_DATA& info) {
  wchar_t id[MAX_DEVICE_ID_LEN] = {};
  if (!SetupDiGetDeviceInstanceIdW(set, &info, id, MAX_DEVICE_ID_LEN, nullptr)) return {};
  return QString::fromWCharArray(id);
}

// Empty when the device has no service, which is how a device without a
// driver shows.
QString serviceName(HDEVINFO set, SP_DEVINFO_DATA& info) {
  wchar_t name[256] = {};
  DWORD type = REG_NONE;
  if (!SetupDiGetDeviceRegistryPropertyW(set, &info, SPDRP_SERVICE, &type,
                                         reinterpret_cast<BYTE*>(name),
                                         sizeof name - sizeof(wchar_t), nullptr) ||
      type != REG_SZ) {
    return {};
  }
  return QString::fromWCharArray(name);
}

unsigned problemCode(const SP_DEVINFO_DATA& info) {
  ULONG status = 0;
  ULONG problem = 0;
  if (CM_Get_DevNode_Status(&status, &problem, info.DevInst, 0) != CR_SUCCESS) return 0;
  return (status & DN_HAS_PROBLEM) ? static_cast<unsigned>(problem) : 0;
}

}  // namespace

std::optional<UsbDeviceList> listUsbDevices() {
  const DeviceSet set(
      SetupDiGetClassDevsW(nullptr, L"USB", nullptr, DIGCF_ALLCLASSES | DIGCF_PRESENT));
  if (set.get() == INVALID_HANDLE_VALUE) {
    debugLine(QStringLiteral("The USB devices could not be listed: ") +
              lastErrorText("SetupDiGetClassDevsW"));
    return std::nullopt;
  }
  UsbDeviceList devices;
  for (DWORD index = 0;; ++index) {
    SP_DEVINFO_DATA info{};
    info.cbSize = sizeof info;
    if (!SetupDiEnumDeviceInfo(set.get(), index, &info)) {
      if (GetLastError() == ERROR_NO_MORE_ITEMS) break;
      debugLine(QStringLiteral("The USB devices could not be listed: ") +
                lastErrorText("SetupDiEnumDeviceInfo"));
      return std::nullopt;
    }
    UsbDevice device{instanceId(set.get(), info), problemCode(info), serviceName(set.get(), info)};
    // A device whose name cannot be read cannot be told from the one before.
    if (!device.instanceId.isEmpty()) devices.append(std::move(device));
  }
  return devices;
}

}  // namespace nemora
