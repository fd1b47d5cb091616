// Test programs take text that a shell cannot pass as it is (an unpaired
// surrogate, say) as \uXXXX: each stands for that one UTF-16 unit.
#pragma once

#include <cwchar>
#include <string>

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
