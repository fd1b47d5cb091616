/*
 * Wraps dlopen, dlsym and dlclose in an object that owns one handle. A moved-from object holds
 * null, so each handle is closed once.
 */
#include <dlfcn.h>

#include <utility>

#include "dynamic_library.h"

namespace nemora {

namespace {

std::string lastDlError() {
  const char* reason = dlerror();
  return reason ? reason : "unknown reason";
}

}  // namespace

DynamicLibrary::DynamicLibrary(const std::filesystem::path& path) : path_(path) {
  // RTLD_NOW makes unresolved function references fail here instead of at a later call; RTLD_LOCAL
  // keeps the library's symbols from resolving references in libraries loaded afterwards.
  handle_ = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!handle_) {
    throw LibraryError("Cannot load the library \"" + path.string() + "\": " + lastDlError());
  }
}

DynamicLibrary::~DynamicLibrary() {
  if (handle_) dlclose(handle_);
}

DynamicLibrary::DynamicLibrary(DynamicLibrary&& other) noexcept
    : path_(std::move(other.path_)), handle_(std::exchange(other.handle_, nullptr)) {}

DynamicLibrary& DynamicLibrary::operator=(DynamicLibrary&& other) noexcept {
  if (this != &other) {
    // The old handle must be closed before it is overwritten, or that library would stay loaded.
    if (handle_) dlclose(handle_);
    path_ = std::move(other.path_);
    handle_ = std::exchange(other.handle_, nullptr);
  }
  return *this;
}

void* DynamicLibrary::function(const char* name) const {
  // A null symbol is a valid result of dlsym, so only dlerror tells failure
  // apart; clear any stale error first.
  dlerror();
  void* address = dlsym(handle_, name);
  if (const char* reason = dlerror()) {
    throw LibraryError(std::string("Cannot find the entry point ") + name + " in \"" +
                       path_.string() + "\": " + reason);
  }
  return address;
}

}  // namespace nemora
