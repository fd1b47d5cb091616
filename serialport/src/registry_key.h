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

  // The data of the key's string values (REG_SZ) in the order RegEnumValueW
  // gives them, each up to its first null character. Values of other types
  // are passed over. Throws WindowsError when the enumeration fails.
  std::vector<std::wstring> stringValues() const;

 private:
  struct Closer {
    void operator()(HKEY key) const { RegCloseKey(key); }
  };
  using Handle = std::unique_ptr<std::remove_pointer_t<HKEY>, Closer>;

  explicit RegistryKey(HKEY key) : key_(key) {}

  Handle key_;
};

}  // namespace serialport
