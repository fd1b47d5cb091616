/*
 * Appends to a file through one Win32 handle that stays open as long as the AppendFile. The
 * constructor opens or creates the file and notes whether it was empty; a failed call becomes a
 * FileSystemError with the system's message.
 */
#include <windows.h>

#include <QDir>

#include "append_file.h"
#include "file_system_error.h"

namespace nemora {

namespace {

QString systemMessage(DWORD error) {
  wchar_t* text = nullptr;
  // With ALLOCATE_BUFFER the system allocates the text and stores its address in text, hence the
  // cast; LocalFree releases it. IGNORE_INSERTS is needed because no arguments are passed for
  // placeholders in the message.
  const DWORD length = FormatMessageW(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
      nullptr, error, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
  // System messages end in a line break, which trimmed() removes. A code without a message, say
  // 12345, becomes "error 12345".
  const QString message = length ? QString::fromWCharArray(text, length).trimmed()
                                 : QStringLiteral("error %1").arg(error);
  if (text) LocalFree(text);
  return message;
}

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
