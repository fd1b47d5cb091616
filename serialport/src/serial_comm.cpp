#include "serial_comm.h"

#include <windows.h>

#include <optional>

#include "registry_key.h"
#include "utf8.h"

namespace serialport {

namespace {

constexpr wchar_t kSerialCommKey[] = L"HARDWARE\\DEVICEMAP\\SERIALCOMM";

std::vector<std::wstring> serialCommValues() {
  const std::optional<RegistryKey> key =
      RegistryKey::openForReading(HKEY_LOCAL_MACHINE, kSerialCommKey);
  if (!key) return {};
  return key->stringValues();
}

// Windows looks device names up without regard to case: \\.\com5 opens the
// same port as \\.\COM5. So a name that differs from a listed one only in
// case names that port, and is compared as the system compares such names
// (ordinal, with the system's upper-case mapping, not the user's locale).
bool sameDeviceName(std::wstring_view a, std::wstring_view b) {
  return CompareStringOrdinal(a.data(), static_cast<int>(a.size()), b.data(),
                              static_cast<int>(b.size()), TRUE) == CSTR_EQUAL;
}

}  // namespace

std::vector<std::string> listedPortNames() {
  std::vector<std::string> names;
  for (const std::wstring& value : serialCommValues()) {
    if (value.empty()) continue;
    if (std::optional<std::string> name = toUtf8(value)) names.push_back(std::move(*name));
  }
  return names;
}

bool isListedPortName(std::string_view name) {
  const std::optional<std::wstring> wanted = fromUtf8(name);
  if (!wanted || wanted->empty()) return false;
  for (const std::wstring& value : serialCommValues()) {
    if (sameDeviceName(value, *wanted)) return true;
  }
  return false;
}

}  // namespace serialport
