// Names cross the library's interface as UTF-8 and Windows keeps them as
// UTF-16.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace serialport {

// Empty when the text is not valid UTF-16 (an unpaired surrogate).
std::optional<std::string> toUtf8(std::wstring_view text);

// Empty when the bytes are not valid UTF-8.
std::optional<std::wstring> fromUtf8(std::string_view bytes);

}  // namespace serialport
