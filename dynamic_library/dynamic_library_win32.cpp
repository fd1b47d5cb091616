#include <windows.h>

#include <utility>

#include "dynamic_library.h"

namespace nemora {

namespace {

std::string toUtf8(const std::wstring& text) {
  if (text.empty()) return {};
  // The first call only measures. Because the length is passed explicitly, the size counts no
  // terminator: L"é" is one unit and gives 2 bytes.
  const int size = WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()),
                                       nullptr, 0, nullptr, nullptr);
  std::string utf8(static_cast<size_t>(size), '\0');
  WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), utf8.data(), size,
                      nullptr, nullptr);
  return utf8;
}

std::string systemMessage(DWORD code) {
  wchar_t* buffer = nullptr;
  // With ALLOCATE_BUFFER the system allocates the text and stores its address in buffer, hence the
  // cast of &buffer and the LocalFree below.
  const DWORD length = FormatMessageW(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
      nullptr, code, 0, reinterpret_cast<wchar_t*>(&buffer), 0, nullptr);
  std::wstring message(buffer ? buffer : L"", length);
  if (buffer) LocalFree(buffer);
  // System messages end in a line break, which would split the exception's text.
  while (!message.empty() && (message.back() == L'\r' || message.back() == L'\n')) {
    message.pop_back();
  }
  if (message.empty()) return "system error " + std::to_string(code);
  return toUtf8(message);
}

}  // namespace

DynamicLibrary::DynamicLibrary(const std::filesystem::path& path) : path_(path) {
  const std::wstring& name = path.native();
  // A bare name is searched in the application folder and the system folders
  // only: the default search also tries the current folder and PATH, where
  // anyone could plant a library of that name. A library named by its path is
  // loaded by its full path, its own imports from its folder and those
  // folders; the search flags take a full path with backslashes only.
  const bool bareName = name.find_first_of(L"\\/") == std::wstring::npos;
  std::error_code unresolved;
  const std::wstring full =
      bareName ? name : std::filesystem::absolute(path, unresolved).make_preferred().native();
  handle_ = bareName ? LoadLibraryExW(name.c_str(), nullptr, LOAD_LIBRARY_SEARCH_DEFAULT_DIRS)
                     : LoadLibraryExW(full.c_str(), nullptr,
                                      LOAD_LIBRARY_SEARCH_DLL_LOAD_DIR |
                                          LOAD_LIBRARY_SEARCH_DEFAULT_DIRS);
  if (!handle_) {
    const DWORD code = GetLastError();
    throw LibraryError("Cannot load the library \"" + toUtf8(name) + "\": " + systemMessage(code));
  }
}

DynamicLibrary::~DynamicLibrary() {
  if (handle_) FreeLibrary(static_cast<HMODULE>(handle_));
}

DynamicLibrary::DynamicLibrary(DynamicLibrary&& other) noexcept
    : path_(std::move(other.path_)), handle_(std::exchange(other.handle_, nullptr)) {}

DynamicLibrary& DynamicLibrary::operator=(DynamicLibrary&& other) noexcept {
  if (this != &other) {
    // The library held so far must go before its handle is overwritten.
    if (handle_) FreeLibrary(static_cast<HMODULE>(handle_));
    path_ = std::move(other.path_);
    handle_ = std::exchange(other.handle_, nullptr);
  }
  return *this;
}

void* DynamicLibrary::function(const char* name) const {
  FARPROC address = GetProcAddress(static_cast<HMODULE>(handle_), name);
  if (!address) {
    const DWORD code = GetLastError();
    throw LibraryError(std::string("Cannot find the entry point ") + name + " in \"" +
                       toUtf8(path_.native()) + "\": " + systemMessage(code));
  }
  return reinterpret_cast<void*>(address);
}

}  // namespace nemora
