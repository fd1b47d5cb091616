// Wide text in the Windows test programs: what they print is UTF-8, and
// what a shell cannot pass as it is (an unpaired surrogate, say) they take
// as \uXXXX, each standing for that one UTF-16 unit.
#pragma once

#include <windows.h>

#include <cwchar>
#include <string>

inline std::string Utf8(const std::wstring& text) {
  const int size = WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()),
                                       nullptr, 0, nullptr, nullptr);
  std::string bytes(size, '\0');
  WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), bytes.data(), size,
                      nullptr, nullptr);
  return bytes;
}

inline std::wstring Unescape(const std::wstring& text) {
  std::wstring result;
  for (std::size_t index = 0; index < text.size(); ++index) {
    if (text.compare(index, 2, L"\\u") == 0 && index + 6 <= text.size()) {
      result += static_cast<wchar_t>(std::wcstoul(text.substr(index + 2, 4).c_str(), nullptr, 16));
      index += 5;
    } else {
      result += text[index];
    }
  }
  return result;
}
