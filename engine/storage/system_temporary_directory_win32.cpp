#include <windows.h>

#include <QString>
#include <vector>

#include "system_temporary_directory.h"

namespace tessel::internal {

namespace {

using GetTempPathFunction = DWORD(WINAPI*)(DWORD, LPWSTR);

// GetTempPath2W gives a process that runs as SYSTEM a folder of its own
// (C:\Windows\SystemTemp), which only SYSTEM and administrators can open,
// where GetTempPathW gives C:\Windows\Temp, open to every user. It came with
// Windows 11 and later updates of Windows 10, and Wine 8 lacks it.
GetTempPathFunction getTempPath() {
  const HMODULE kernel = GetModuleHandleW(L"kernel32.dll");
  const auto newer = reinterpret_cast<GetTempPathFunction>(
      reinterpret_cast<void*>(GetProcAddress(kernel, "GetTempPath2W")));
  return newer ? newer : &GetTempPathW;
}

}  // namespace

QString systemTemporaryDirectory() {
  wchar_t path[MAX_PATH + 1] = {};
  const DWORD length = getTempPath()(MAX_PATH + 1, path);
  if (length == 0 || length > MAX_PATH) return {};
  // The folder as its names are written, not as 8.3 short names.
  std::vector<wchar_t> longPath(32768);
  const DWORD longLength =
      GetLongPathNameW(path, longPath.data(), static_cast<DWORD>(longPath.size()));
  if (longLength > 0 && longLength < longPath.size()) {
    return QString::fromWCharArray(longPath.data(), static_cast<qsizetype>(longLength));
  }
  return QString::fromWCharArray(path, static_cast<qsizetype>(length));
}

}  // namespace tessel::internal
