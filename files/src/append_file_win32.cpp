#include <windows.h>

#include <QDir>

#include "append_file.h"
#include "file_system_error.h"
#include "win32_resources.h"

namespace nemora {

namespace {

[[noreturn]] void fail(const QString& what, const QString& path, DWORD error) {
  throw FileSystemError(
      QStringLiteral("Cannot %1 \"%2\": %3").arg(what, path, systemMessage(error)));
}

}  // namespace

struct AppendFile::Handle {
  explicit Handle(HANDLE h) : file(h) {}
  ~Handle() { CloseHandle(file); }
  const HANDLE file;
};

AppendFile::AppendFile(const QString& path) : path_(path) {
  // FILE_APPEND_DATA alone: every write lands at the end, whoever else
  // appends at the same time.
  const HANDLE file =
      CreateFileW(reinterpret_cast<const wchar_t*>(QDir::toNativeSeparators(path).utf16()),
                  FILE_APPEND_DATA | SYNCHRONIZE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                  OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  // Only the handle tells failure: OPEN_ALWAYS sets a last error even when it succeeds in opening
  // an existing file.
  if (file == INVALID_HANDLE_VALUE) fail(QStringLiteral("open"), path, GetLastError());
  // Owned before the size is read, so a failure there still closes the handle.
  handle_ = std::make_unique<Handle>(file);
  LARGE_INTEGER size{};
  if (!GetFileSizeEx(file, &size)) fail(QStringLiteral("inspect"), path, GetLastError());
  wasEmpty_ = size.QuadPart == 0;
}

AppendFile::~AppendFile() = default;

void AppendFile::append(const QByteArray& bytes) {
  DWORD written = 0;
  if (!WriteFile(handle_->file, bytes.constData(), static_cast<DWORD>(bytes.size()), &written,
                 nullptr)) {
    fail(QStringLiteral("append to"), path_, GetLastError());
  }
  // A short write is reported and not continued, as another writer could append between the two
  // parts.
  if (written != static_cast<DWORD>(bytes.size())) {
    throw FileSystemError(QStringLiteral("Cannot append to \"%1\": only %2 of %3 bytes written")
                              .arg(path_)
                              .arg(written)
                              .arg(bytes.size()));
  }
}

}  // namespace nemora
