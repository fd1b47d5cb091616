#include "registry_key.h"

#include <algorithm>

#include "windows_error.h"

namespace serialport {

namespace {

// The registry's limit for a value's name, in characters, with its null.
constexpr DWORD kValueNameCapacity = 16384;

}  // namespace

std::optional<RegistryKey> RegistryKey::openForReading(HKEY root, const wchar_t* path) {
  HKEY key = nullptr;
  const LSTATUS status = RegOpenKeyExW(root, path, 0, KEY_QUERY_VALUE, &key);
  if (status == ERROR_FILE_NOT_FOUND) return std::nullopt;
  if (status != ERROR_SUCCESS) throw WindowsError("RegOpenKeyExW", static_cast<DWORD>(status));
  return RegistryKey(key);
}

std::vector<std::wstring> RegistryKey::stringValues() const {
  std::vector<std::wstring> values;
  std::wstring name(kValueNameCapacity, L'\0');
  std::wstring data(64, L'\0');
  DWORD index = 0;
  for (;;) {
    DWORD nameLength = kValueNameCapacity;
    DWORD type = REG_NONE;
    DWORD dataBytes = static_cast<DWORD>(data.size() * sizeof(wchar_t));
    const LSTATUS status = RegEnumValueW(key_.get(), index, name.data(), &nameLength, nullptr,
                                         &type, reinterpret_cast<BYTE*>(data.data()), &dataBytes);
    if (status == ERROR_NO_MORE_ITEMS) break;
    if (status == ERROR_MORE_DATA) {
      // The name always fits, so the data did not: ask again for the same
      // value with room for what it needs (at least twice the room, should
      // the size not come back).
      data.resize(std::max<size_t>(dataBytes / sizeof(wchar_t) + 1, data.size() * 2));
      continue;
    }
    if (status != ERROR_SUCCESS) throw WindowsError("RegEnumValueW", static_cast<DWORD>(status));
    ++index;
    if (type != REG_SZ) continue;
    // The stored data need not end with a null character, and an odd last
    // byte is no character at all.
    const std::wstring_view text(data.data(), dataBytes / sizeof(wchar_t));
    values.emplace_back(text.substr(0, text.find(L'\0')));
  }
  return values;
}

}  // namespace serialport
