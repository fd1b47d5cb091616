// What the Windows code of the updater shares: owners of the system's
// handles and of memory that the system allocates, and the system's words
// for an error code. Windows only.
#pragma once

#include <windows.h>

#include <QString>
#include <memory>
#include <type_traits>

namespace nemora {

struct HandleCloser {
  void operator()(HANDLE handle) const { CloseHandle(handle); }
};
using UniqueHandle = std::unique_ptr<std::remove_pointer_t<HANDLE>, HandleCloser>;

struct LocalFreer {
  void operator()(void* memory) const { LocalFree(memory); }
};
// Memory that a call allocated with LocalAlloc for us, such as a security
// descriptor or a formatted text; T is the pointer type.
template <typename T>
using LocalMemory = std::unique_ptr<std::remove_pointer_t<T>, LocalFreer>;

// FormatMessage's text for error, or "error N" when the system has none.
QString systemMessage(DWORD error);

}  // namespace nemora
