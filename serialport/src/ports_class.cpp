#include "ports_class.h"

#include <windows.h>

#include <devguid.h>
#include <setupapi.h>

#include <memory>
#include <optional>
#include <string_view>
#include <type_traits>

#include "registry_key.h"
#include "windows_error.h"

namespace serialport {

namespace {

struct DeviceListDestroy {
  void operator()(HDEVINFO devices) const { SetupDiDestroyDeviceInfoList(devices); }
};
using DeviceList = std::unique_ptr<std::remove_pointer_t<HDEVINFO>, DeviceListDestroy>;

// The class's present devices; none when SetupAPI does not know the class
// (ERROR_INVALID_CLASS), so that SERIALCOMM's ports are still listed on such
// a system. Any other failure is a real one and fails the listing, as a
// registry failure does, rather than leaving out ports without a word.
DeviceList presentPorts() {
  const HDEVINFO devices =
      SetupDiGetClassDevsW(&GUID_DEVCLASS_PORTS, nullptr, nullptr, DIGCF_PRESENT);
  if (devices != INVALID_HANDLE_VALUE) return DeviceList(devices);
  const DWORD code = GetLastError();
  if (code == ERROR_INVALID_CLASS) return nullptr;
  throw WindowsError("SetupDiGetClassDevsW", code);
}

// The device's own key (its Device Parameters); empty when the device has
// none, or went away after it was listed: either way it names no port.
std::optional<RegistryKey> deviceKey(HDEVINFO devices, SP_DEVINFO_DATA& device) {
  const HKEY key =
      SetupDiOpenDevRegKey(devices, &device, DICS_FLAG_GLOBAL, 0, DIREG_DEV, KEY_QUERY_VALUE);
  if (key == INVALID_HANDLE_VALUE) {
    const DWORD code = GetLastError();
    if (code == ERROR_KEY_DOES_NOT_EXIST || code == ERROR_NO_SUCH_DEVINST) return std::nullopt;
    throw WindowsError("SetupDiOpenDevRegKey", code);
  }
  return RegistryKey(key);
}

// The Ports class holds the printer ports (LPT1, ECP printer ports) beside
// the serial ones. Windows gives each serial port of the class a COM name
// from its port database, COM and a number from 1, so that form is what is
// taken, in any case; a name of any other form is not offered as a serial
// port.
bool isComName(std::wstring_view name) {
  constexpr std::wstring_view kPrefix = L"COM";
  if (name.size() <= kPrefix.size()) return false;
  if (CompareStringOrdinal(name.data(), static_cast<int>(kPrefix.size()), kPrefix.data(),
                           static_cast<int>(kPrefix.size()), TRUE) != CSTR_EQUAL) {
    return false;
  }
  const std::wstring_view number = name.substr(kPrefix.size());
  if (number.front() == L'0') return false;
  for (const wchar_t digit : number) {
    if (digit < L'0' || digit > L'9') return false;
  }
  return true;
}

}  // namespace

std::vector<std::wstring> portsClassNames() {
  std::vector<std::wstring> names;
  const DeviceList devices = presentPorts();
  if (!devices) return names;
  for (DWORD index = 0;; ++index) {
    SP_DEVINFO_DATA device{};
    device.cbSize = sizeof(device);
    if (!SetupDiEnumDeviceInfo(devices.get(), index, &device)) {
      const DWORD code = GetLastError();
      if (code == ERROR_NO_MORE_ITEMS) break;
      throw WindowsError("SetupDiEnumDeviceInfo", code);
    }
    const std::optional<RegistryKey> key = deviceKey(devices.get(), device);
    if (!key) continue;
    std::optional<std::wstring> name = key->stringValue(L"PortName");
    if (name && isComName(*name)) names.push_back(std::move(*name));
  }
  return names;
}

}  // namespace serialport
