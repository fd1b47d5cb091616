/*
 * Converts between UTF-16 and UTF-8 strictly: malformed input gives no result instead of
 * replacement characters. Both directions call Windows twice, first to measure and then to fill a
 * string of that size.
 */
#include "utf8.h"

#include <windows.h>

#include <climits>

namespace serialport {

std::optional<std::string> toUtf8(std::wstring_view text) {
  // Windows fails on a length of 0, which would look like invalid text below.
  if (text.empty()) return std::string();
  if (text.size() > INT_MAX) return std::nullopt;
  const int length = static_cast<int>(text.size());
  const int size = WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, text.data(), length, nullptr,
                                       0, nullptr, nullptr);
  if (size <= 0) return std::nullopt;
  std::string bytes(static_cast<size_t>(size), '\0');
  WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, text.data(), length, bytes.data(), size,
                      nullptr, nullptr);
  return bytes;
}

std::optional<std::wstring> fromUtf8(std::string_view bytes) {
  if (bytes.empty()) return std::wstring();
  if (bytes.size() > INT_MAX) return std::nullopt;
  const int length = static_cast<int>(bytes.size());
  const int size =
      MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, bytes.data(), length, nullptr, 0);
  // The length was passed explicitly, so size counts no terminating null: the three bytes of
  // U+20AC give 1.
  if (size <= 0) return std::nullopt;
  std::wstring text(static_cast<size_t>(size), L'\0');
  MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, bytes.data(), length, text.data(), size);
  return text;
}

}  // namespace serialport
