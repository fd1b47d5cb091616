// A shared library loaded at run time, and its exported functions.
#pragma once

#include <filesystem>
#include <stdexcept>
#include <string>

namespace nemora {

// Loading a library or finding one of its functions failed. The message names
// the library or the function and gives the system's reason.
class LibraryError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class DynamicLibrary {
 public:
  // A path without a folder is found by the system's library search. Throws
  // LibraryError when the library cannot be loaded.
  explicit DynamicLibrary(const std::filesystem::path& path);
  ~DynamicLibrary();

  DynamicLibrary(DynamicLibrary&& other) noexcept;
  DynamicLibrary& operator=(DynamicLibrary&& other) noexcept;
  DynamicLibrary(const DynamicLibrary&) = delete;
  DynamicLibrary& operator=(const DynamicLibrary&) = delete;

  // The address of the exported function; throws LibraryError when there is
  // none by that name.
  void* function(const char* name) const;

  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
  void* handle_ = nullptr;
};

}  // namespace nemora
