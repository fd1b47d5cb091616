// Memory that libserialport allocated and that only libserialport releases.
#pragma once

#include "serial_library.h"

namespace nemora {

template <typename Pointer, void (SerialLibrary::*releaseFunction)(Pointer)>
class LibraryMemory {
 public:
  explicit LibraryMemory(SerialLibrary& library, Pointer pointer = nullptr)
      : library_(library), pointer_(pointer) {}

  ~LibraryMemory() {
    if (!pointer_) return;
    try {
      (library_.*releaseFunction)(pointer_);
    } catch (...) {
      // Only a library that lacks its release function gets here, while
      // another error is already on its way; nothing else could release it.
    }
  }

  LibraryMemory(const LibraryMemory&) = delete;
  LibraryMemory& operator=(const LibraryMemory&) = delete;

  Pointer get() const { return pointer_; }
  // For the library to fill in; the pointer must still be null.
  Pointer* receive() { return &pointer_; }

  // Releases now, so that a failing release raises its error like any other
  // library call.
  void release() {
    if (!pointer_) return;
    (library_.*releaseFunction)(pointer_);
    pointer_ = nullptr;
  }

 private:
  SerialLibrary& library_;
  Pointer pointer_;
};

using PortListMemory = LibraryMemory<sp_port**, &SerialLibrary::freePortList>;
using PortMemory = LibraryMemory<sp_port*, &SerialLibrary::freePort>;
using ErrorMessageMemory = LibraryMemory<char*, &SerialLibrary::freeErrorMessage>;

}  // namespace nemora
