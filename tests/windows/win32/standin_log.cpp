/*
 * Appends lines to a log file shared by the modules of a test run, and reads the settings that
 * steer them from the environment. The log's path is itself such a setting, looked up for every
 * line.
 */
#include "standin_log.h"

#include <windows.h>

#include <memory>
#include <type_traits>

namespace {

struct FileCloser {
  void operator()(HANDLE file) const { CloseHandle(file); }
};
using FileHandle = std::unique_ptr<std::remove_pointer_t<HANDLE>, FileCloser>;

}  // namespace

// The first call counts the terminator and the second does not: "early" gives 6, then 5, so resize
// drops the extra character.
std::wstring StandInSetting(const wchar_t* name) {
  const DWORD size = GetEnvironmentVariableW(name, nullptr, 0);
  if (size == 0) {
    return {};
  }
  std::wstring value(size, L'\0');
  const DWORD length = GetEnvironmentVariableW(name, value.data(), size);
  value.resize(length);
  return value;
}

std::string Utf8(const std::wstring& text) {
  // WideCharToMultiByte treats a length of 0 as an error, so empty text is answered here.
  if (text.empty()) {
    return {};
  }
  const int length = WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()),
                                         nullptr, 0, nullptr, nullptr);
  std::string utf8(static_cast<std::size_t>(length), '\0');
  WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), utf8.data(), length,
                      nullptr, nullptr);
  return utf8;
}

void StandInLog(const std::string& line) {
  const std::wstring path = StandInSetting(L"TESSEL_STANDIN_LOG");
  if (path.empty()) {
    return;
  }
  // Opened per line so that the DLLs and the exe of one process, which each
  // have their own copy of this code, append in call order.
  const FileHandle file(CreateFileW(path.c_str(), FILE_APPEND_DATA,
                                    FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_ALWAYS,
                                    FILE_ATTRIBUTE_NORMAL, nullptr));
  if (file.get() == INVALID_HANDLE_VALUE) {
    return;
  }
  // The line and its newline go out in one write, so another module's record cannot land between
  // them.
  const std::string record = line + "\n";
  DWORD written = 0;
  WriteFile(file.get(), record.data(), static_cast<DWORD>(record.size()), &written, nullptr);
}
