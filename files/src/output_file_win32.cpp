#include <windows.h>
// After windows.h.
#include <aclapi.h>

#include <QRandomGenerator>
#include <QString>
#include <memory>

#include "file_system_error.h"
#include "output_file.h"
#include "process_account_win32.h"
#include "win32_resources.h"

// Modes are not POSIX modes here: a new file inherits the private access list
// of its folder (private_directory.h), and UserExecutable has nothing to add.

namespace nemora {
namespace {

const wchar_t* native(const QString& path) {
  return reinterpret_cast<const wchar_t*>(path.utf16());
}

[[noreturn]] void fail(const QString& what, const QString& path, DWORD error) {
  throw FileSystemError(QStringLiteral("Cannot %1 \"%2\": %3").arg(what, path, systemMessage(error)));
}

class KeptHandle final : public KeptFile {
 public:
  explicit KeptHandle(UniqueHandle handle) : handle_(std::move(handle)) {}

 private:
  UniqueHandle handle_;
};

bool ownedByTrustedOwner(HANDLE file) {
  PSID owner = nullptr;
  PSECURITY_DESCRIPTOR descriptor = nullptr;
  if (GetSecurityInfo(file, SE_FILE_OBJECT, OWNER_SECURITY_INFORMATION, &owner, nullptr, nullptr,
                      nullptr, &descriptor) != ERROR_SUCCESS) {
    return false;
  }
  const LocalMemory<PSECURITY_DESCRIPTOR> owned(descriptor);
  return isTrustedOwner(owner, ProcessAccount::current());
}

UniqueHandle openForWriting(const QString& path, DWORD disposition) {
  HANDLE handle = CreateFileW(native(path), GENERIC_WRITE, FILE_SHARE_READ, nullptr, disposition,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return UniqueHandle();
  return UniqueHandle(handle);
}

// A file that did not exist before, made beside a target under a random
// name. It is removed again unless it has been put in the target's place.
class NewFile {
 public:
  explicit NewFile(const QString& target) : target_(target) {
    const qsizetype slash = qMax(target.lastIndexOf(u'/'), target.lastIndexOf(u'\\'));
    const QString prefix =
        target.left(slash + 1) + u'.' + target.mid(slash + 1) + QStringLiteral(".new-");
    // CREATE_NEW never opens an entry that is there already, whatever it is.
    for (int attempt = 0; !handle_; ++attempt) {
      path_ = prefix + QString::number(QRandomGenerator::system()->generate64(), 16);
      handle_ = openForWriting(path_, CREATE_NEW);
      if (!handle_) {
        const DWORD error = GetLastError();
        if (error != ERROR_FILE_EXISTS || attempt == 8) {
          path_.clear();
          fail(QStringLiteral("write"), target, error);
        }
      }
    }
  }
  NewFile(const NewFile&) = delete;
  NewFile& operator=(const NewFile&) = delete;
  ~NewFile() {
    handle_.reset();
    if (!path_.isEmpty()) DeleteFileW(native(path_));
  }

  void write(const char* data, qsizetype size) {
    while (size > 0) {
      const DWORD chunk = static_cast<DWORD>(qMin<qsizetype>(size, 1 << 30));
      DWORD written = 0;
      if (!WriteFile(handle_.get(), data, chunk, &written, nullptr)) {
        fail(QStringLiteral("write"), target_, GetLastError());
      }
      data += written;
      size -= written;
    }
  }

  // The entry at the target is replaced as it is, without being opened.
  void putInPlace() {
    handle_.reset();
    if (!MoveFileExW(native(path_), native(target_), MOVEFILE_REPLACE_EXISTING)) {
      fail(QStringLiteral("write"), target_, GetLastError());
    }
    path_.clear();
  }

 private:
  QString target_;
  QString path_;
  UniqueHandle handle_;
};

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
  NewFile file(path);
  file.write(data, size);
  file.putInPlace();
}

void removeOutputFile(const QString& path) {
  // DeleteFileW removes a symbolic link itself and refuses a directory.
  if (DeleteFileW(native(path))) return;
  const DWORD error = GetLastError();
  if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND) return;
  fail(QStringLiteral("remove"), path, error);
}

QByteArray readOwnRegularFile(const QString& path) {
  std::unique_ptr<KeptFile> kept;
  return readOwnRegularFile(path, kept);
}

QByteArray readOwnRegularFile(const QString& path, std::unique_ptr<KeptFile>& kept) {
  // FILE_FLAG_OPEN_REPARSE_POINT opens a link itself, never what it points
  // to. Sharing reading alone keeps everybody from writing, renaming or
  // removing the file while the handle stays open.
  HANDLE opened = CreateFileW(native(path), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                              FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
  if (opened == INVALID_HANDLE_VALUE) fail(QStringLiteral("read"), path, GetLastError());
  UniqueHandle file(opened);
  BY_HANDLE_FILE_INFORMATION info{};
  if (!GetFileInformationByHandle(file.get(), &info)) {
    fail(QStringLiteral("inspect"), path, GetLastError());
  }
  if (info.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) {
    throw FileSystemError(QStringLiteral("Cannot read \"%1\": it is a symbolic link").arg(path));
  }
  if ((info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) ||
      GetFileType(file.get()) != FILE_TYPE_DISK) {
    throw FileSystemError(QStringLiteral("Cannot read \"%1\": it is not a regular file").arg(path));
  }
  if (!ownedByTrustedOwner(file.get())) {
    throw FileSystemError(
        QStringLiteral("Cannot read \"%1\": it is owned by another user").arg(path));
  }
  QByteArray bytes;
  char buffer[65536];
  for (;;) {
    DWORD read = 0;
    if (!ReadFile(file.get(), buffer, sizeof buffer, &read, nullptr)) {
      fail(QStringLiteral("read"), path, GetLastError());
    }
    if (read == 0) break;
    bytes.append(buffer, static_cast<qsizetype>(read));
  }
  kept = std::make_unique<KeptHandle>(std::move(file));
  return bytes;
}

}  // namespace nemora
