#include <windows.h>

#include "file_system_error.h"
#include "private_directory.h"

// On Windows the temporary directory is the user's own, below the profile,
// and other users cannot create entries in it. A new directory inherits that
// private access; only the kind of entry needs checking.

namespace nemora {
namespace {

const wchar_t* native(const QString& path) {
  return reinterpret_cast<const wchar_t*>(path.utf16());
}

[[noreturn]] void fail(const QString& what, const QString& path, DWORD error) {
  throw FileSystemError(
      QStringLiteral("Cannot %1 the directory \"%2\": error %3").arg(what, path).arg(error));
}

}  // namespace

void makePrivateDirectory(const QString& path) {
  if (!CreateDirectoryW(native(path), nullptr)) {
    const DWORD error = GetLastError();
    if (error != ERROR_ALREADY_EXISTS) fail(QStringLiteral("create"), path, error);
  }
  checkPrivateDirectory(path);
}

void checkPrivateDirectory(const QString& path) {
  const DWORD attributes = GetFileAttributesW(native(path));
  if (attributes == INVALID_FILE_ATTRIBUTES) fail(QStringLiteral("inspect"), path, GetLastError());
  if ((attributes & FILE_ATTRIBUTE_DIRECTORY) == 0) {
    throw UnsafeDirectoryError(path, UnsafeDirectoryError::Reason::NotADirectory);
  }
}

}  // namespace nemora
