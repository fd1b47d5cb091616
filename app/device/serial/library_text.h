// Text that libserialport hands over: port names and error messages.
#pragma once

#include <QString>
#include <optional>

namespace nemora {

// The bytes up to the first NUL as UTF-8, or, when they are not valid UTF-8,
// as Latin-1. A null pointer gives no text.
std::optional<QString> decodeLibraryText(const char* text);

}  // namespace nemora
