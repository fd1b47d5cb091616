/*
 * Reads the string values under one machine-wide registry key and drops the empty ones; an absent
 * key gives an empty list, while other registry failures reach the caller as WindowsError.
 */
#include "serial_comm.h"

#include <windows.h>

#include <algorithm>
#include <optional>

#include "registry_key.h"

namespace serialport {

namespace {

constexpr wchar_t kSerialCommKey[] = L"HARDWARE\\DEVICEMAP\\SERIALCOMM";

}  // namespace

std::vector<std::wstring> serialCommNames() {
  const std::optional<RegistryKey> key =
      RegistryKey::openForReading(HKEY_LOCAL_MACHINE, kSerialCommKey);
  if (!key) return {};
  std::vector<std::wstring> names = key->stringValues();
  std::erase_if(names, [](const std::wstring& name) { return name.empty(); });
  return names;
}

}  // namespace serialport
