#include <windows.h>

#include <QFileDevice>
#include <memory>
#include <optional>
#include <type_traits>

#include "save_failure.h"

namespace nemora {

namespace {

struct KeyCloser {
  void operator()(HKEY key) const { RegCloseKey(key); }
};
using Key = std::unique_ptr<std::remove_pointer_t<HKEY>, KeyCloser>;

// Microsoft Defender keeps the setting in the 64-bit view of the registry;
// a group policy, when one sets it, in a key of its own that wins.
constexpr wchar_t kPolicyKey[] =
    L"SOFTWARE\\Policies\\Microsoft\\Windows Defender\\Windows Defender Exploit Guard\\"
    L"Controlled Folder Access";
constexpr wchar_t kSettingKey[] =
    L"SOFTWARE\\Microsoft\\Windows Defender\\Windows Defender Exploit Guard\\"
    L"Controlled Folder Access";
constexpr wchar_t kValueName[] = L"EnableControlledFolderAccess";
// 0 is off, 2 audits without blocking, 3 and 4 guard only disk sectors.
constexpr DWORD kBlock = 1;

std::optional<DWORD> settingIn(const wchar_t* path) {
  HKEY opened = nullptr;
  if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, path, 0, KEY_QUERY_VALUE | KEY_WOW64_64KEY, &opened) !=
      ERROR_SUCCESS) {
    return std::nullopt;
  }
  const Key key(opened);
  DWORD value = 0;
  DWORD type = REG_NONE;
  DWORD size = sizeof value;
  if (RegQueryValueExW(key.get(), kValueName, nullptr, &type, reinterpret_cast<BYTE*>(&value),
                       &size) != ERROR_SUCCESS ||
      type != REG_DWORD) {
    return std::nullopt;
  }
  return value;
}

}  // namespace

// Qt gives the failure of CreateFile as the system's text for its error,
// and a read-only existing file as a permissions error.
bool saveLackedAccess(const QFileDevice& file) {
  return file.error() == QFileDevice::PermissionsError ||
         file.errorString().endsWith(qt_error_string(ERROR_ACCESS_DENIED));
}

bool controlledFolderAccessOn() {
  const std::optional<DWORD> policy = settingIn(kPolicyKey);
  return policy.value_or(settingIn(kSettingKey).value_or(0)) == kBlock;
}

}  // namespace nemora
