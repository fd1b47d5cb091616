#include "registry_key.h"

#include <algorithm>

#include "windows_error.h"

namespace serialport {

namespace {

// The registry's limit for a value's name, in characters, with its null.
constexpr DWORD kValueNameCapacity = 16384;

// How many walks a key that keeps changing gets. A port's driver writes its
// value once when the port comes or goes, so a second walk is almost always
// a quiet one; a key that changes during every walk is not waited for, and
// the last walk is taken: it is as recent a picture as any, and the caller
// lists the ports again soon.
constexpr int kMaxWalks = 4;

// The stored data need not end with a null character, and an odd last byte
// is no character at all.
std::wstring textOf(const std::wstring& data, DWORD dataBytes) {
  const std::wstring_view text(data.data(), dataBytes / sizeof(wchar_t));
  return std::wstring(text.substr(0, text.find(L'\0')));
}

}  // namespace

std::optional<RegistryKey> RegistryKey::openForReading(HKEY root, const wchar_t* path) {
  HKEY key = nullptr;
  const LSTATUS status = RegOpenKeyExW(root, path, 0, KEY_QUERY_VALUE, &key);
  if (status == ERROR_FILE_NOT_FOUND) return std::nullopt;
  if (status != ERROR_SUCCESS) throw WindowsError("RegOpenKeyExW", static_cast<DWORD>(status));
  return RegistryKey(key);
}

std::vector<std::wstring> RegistryKey::stringValues() const {
  // RegEnumValueW walks the values by index: a value removed during the walk
  // moves the ones after it down by one, so the next one is never seen, and
  // one added moves them up, so one is seen twice. Whatever changes the
  // values also changes their number or the key's last-write time, so a walk
  // with the same state on both sides saw the key as it stood.
  std::vector<std::wstring> values;
  for (int walk = 1;; ++walk) {
    const State before = state();
    values = walkStringValues();
    if (sameState(before, state()) || walk == kMaxWalks) return values;
  }
}

std::optional<std::wstring> RegistryKey::stringValue(const wchar_t* name) const {
  std::wstring data(64, L'\0');
  for (;;) {
    DWORD type = REG_NONE;
    DWORD dataBytes = static_cast<DWORD>(data.size() * sizeof(wchar_t));
    const LSTATUS status = RegQueryValueExW(key_.get(), name, nullptr, &type,
                                            reinterpret_cast<BYTE*>(data.data()), &dataBytes);
    if (status == ERROR_FILE_NOT_FOUND) return std::nullopt;
    if (status == ERROR_MORE_DATA) {
      data.resize(std::max<size_t>(dataBytes / sizeof(wchar_t) + 1, data.size() * 2));
      continue;
    }
    if (status != ERROR_SUCCESS) {
      throw WindowsError("RegQueryValueExW", static_cast<DWORD>(status));
    }
    if (type != REG_SZ) return std::nullopt;
    return textOf(data, dataBytes);
  }
}

RegistryKey::State RegistryKey::state() const {
  State state;
  const LSTATUS status =
      RegQueryInfoKeyW(key_.get(), nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                       &state.valueCount, nullptr, nullptr, nullptr, &state.lastWrite);
  if (status != ERROR_SUCCESS) throw WindowsError("RegQueryInfoKeyW", static_cast<DWORD>(status));
  return state;
}

bool RegistryKey::sameState(const State& before, const State& after) {
  return before.valueCount == after.valueCount &&
         CompareFileTime(&before.lastWrite, &after.lastWrite) == 0;
}

std::vector<std::wstring> RegistryKey::walkStringValues() const {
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
    values.push_back(textOf(data, dataBytes));
  }
  return values;
}

}  // namespace serialport
