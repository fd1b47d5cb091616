#include "command_line.h"

#include <windows.h>

// Needs windows.h before it.
#include <shellapi.h>

#include <cwchar>
#include <memory>

namespace {

struct LocalMemoryDeleter {
  void operator()(wchar_t** memory) const { LocalFree(memory); }
};

}  // namespace

std::vector<std::string> CommandLineArguments() {
  int count = 0;
  const std::unique_ptr<wchar_t*, LocalMemoryDeleter> argv(
      CommandLineToArgvW(GetCommandLineW(), &count));
  if (!argv) {
    return {};
  }

  std::vector<std::string> arguments;
  // Index 0 is the program path, which the application has no use for.
  for (int index = 1; index < count; ++index) {
    arguments.push_back(ToUtf8(argv.get()[index]));
  }
  return arguments;
}

std::string ToUtf8(const wchar_t* text) {
  if (text == nullptr) {
    return {};
  }
  // The length call counts the terminator; an invalid text makes it fail
  // with 0, which leaves -1 here.
  const int length =
      WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, text, -1, nullptr, 0, nullptr, nullptr) -
      1;
  if (length <= 0) {
    return {};
  }

  std::string utf8(static_cast<std::size_t>(length), '\0');
  const int converted =
      WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, text, static_cast<int>(std::wcslen(text)),
                          utf8.data(), length, nullptr, nullptr);
  if (converted == 0) {
    return {};
  }
  return utf8;
}
