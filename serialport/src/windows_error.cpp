#include "windows_error.h"

#include <memory>

#include "utf8.h"

namespace serialport {

namespace {

struct LocalMemoryFree {
  void operator()(wchar_t* memory) const { LocalFree(memory); }
};
using SystemText = std::unique_ptr<wchar_t, LocalMemoryFree>;

}  // namespace

WindowsError::WindowsError(const char* call, DWORD code)
    : std::runtime_error(std::string(call) + " failed with Windows error " + std::to_string(code)),
      code_(code) {}

std::string systemMessage(DWORD code) {
  wchar_t* buffer = nullptr;
  const DWORD length = FormatMessageW(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
      nullptr, code, 0, reinterpret_cast<wchar_t*>(&buffer), 0, nullptr);
  const SystemText text(buffer);
  // A code without a system message still gets a text that names it: the
  // caller shows the message, and an empty one would say nothing.
  if (length == 0 || !text) return "Windows error " + std::to_string(code);
  std::wstring message(text.get(), length);
  while (!message.empty() && (message.back() == L'\r' || message.back() == L'\n')) {
    message.pop_back();
  }
  return toUtf8(message).value_or("Windows error " + std::to_string(code));
}

}  // namespace serialport
