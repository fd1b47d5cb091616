#include <windows.h>

#include <QString>
#include <memory>
#include <type_traits>

#include "file_system_error.h"
#include "output_file.h"

// The working directory lies in the user's own temporary directory on
// Windows, which other users cannot write to, so a plain open is enough.
// Modes are not POSIX modes here: UserExecutable has nothing to add.

namespace nemora {
namespace {

const wchar_t* native(const QString& path) {
  return reinterpret_cast<const wchar_t*>(path.utf16());
}

QString reason(DWORD error) {
  wchar_t* text = nullptr;
  const DWORD length = FormatMessageW(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
      nullptr, error, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
  std::unique_ptr<wchar_t, decltype(&LocalFree)> owned(text, &LocalFree);
  if (length == 0) return QStringLiteral("error %1").arg(error);
  return QString::fromWCharArray(text, static_cast<qsizetype>(length)).trimmed();
}

[[noreturn]] void fail(const QString& what, const QString& path, DWORD error) {
  throw FileSystemError(QStringLiteral("Cannot %1 \"%2\": %3").arg(what, path, reason(error)));
}

struct HandleCloser {
  void operator()(HANDLE handle) const { CloseHandle(handle); }
};
using UniqueHandle = std::unique_ptr<std::remove_pointer_t<HANDLE>, HandleCloser>;

UniqueHandle openForWriting(const QString& path, DWORD disposition) {
  HANDLE handle = CreateFileW(native(path), GENERIC_WRITE, FILE_SHARE_READ, nullptr, disposition,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return UniqueHandle();
  return UniqueHandle(handle);
}

}  // namespace

bool outputEntryExists(const QString& path) {
  if (GetFileAttributesW(native(path)) != INVALID_FILE_ATTRIBUTES) return true;
  const DWORD error = GetLastError();
  if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND) return false;
  fail(QStringLiteral("inspect"), path, error);
}

void createOutputFile(const QString& path) {
  UniqueHandle file = openForWriting(path, CREATE_NEW);
  if (!file) {
    const DWORD error = GetLastError();
    if (error == ERROR_FILE_EXISTS) return;
    fail(QStringLiteral("create"), path, error);
  }
}

void writeOutputFile(const QString& path, const char* data, qsizetype size, OutputFileMode mode) {
  (void)mode;
  UniqueHandle file = openForWriting(path, CREATE_ALWAYS);
  if (!file) fail(QStringLiteral("write"), path, GetLastError());
  qsizetype left = size;
  while (left > 0) {
    const DWORD chunk = static_cast<DWORD>(qMin<qsizetype>(left, 1 << 30));
    DWORD written = 0;
    if (!WriteFile(file.get(), data, chunk, &written, nullptr)) {
      fail(QStringLiteral("write"), path, GetLastError());
    }
    data += written;
    left -= written;
  }
}

}  // namespace nemora
