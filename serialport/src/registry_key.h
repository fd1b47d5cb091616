// An open registry key, closed with its owner.
#pragma once

#include <windows.h>

#include <memory>
#include <optional>
#include <string>
#include <type_traits>
#include <vector>

namespace serialport {

class RegistryKey {
 public:
  // The key below root opened for reading its values; empty when there is no
  // such key. Any other failure throws WindowsError.
  static std::optional<RegistryKey> openForReading(HKEY root, const wchar_t* path);

  // Takes over a key opened elsewhere (with at least KEY_QUERY_VALUE).
  explicit RegistryKey(HKEY key) : key_(key) {}

  // The data of the key's string values (REG_SZ) in the order RegEnumValueW
  // gives them, each up to its first null character, as one consistent
  // picture of the key: a walk that the key changed during is made again.
  // Values of other types are passed over. Throws WindowsError when the
  // enumeration fails.
  std::vector<std::wstring> stringValues() const;

  // The data of the string value name (REG_SZ), up to its first null
  // character; empty when there is no such value or it is of another type.
  // Throws WindowsError when the value cannot be read.
  std::optional<std::wstring> stringValue(const wchar_t* name) const;

 private:
  struct Closer {
    void operator()(HKEY key) const { RegCloseKey(key); }
  };
  using Handle = std::unique_ptr<std::remove_pointer_t<HKEY>, Closer>;

  // What a change of the key's values changes: their number and the key's
  // last-write time.
  struct State {
    DWORD valueCount = 0;
    FILETIME lastWrite{};
  };
  State state() const;
  static bool sameState(const State& before, const State& after);

  std::vector<std::wstring> walkStringValues() const;

  Handle key_;
};

}  // namespace serialport
