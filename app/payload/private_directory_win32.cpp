#include <windows.h>
// After windows.h.
#include <aclapi.h>
#include <sddl.h>

#include "file_system_error.h"
#include "folder_checks_win32.h"
#include "private_directory.h"
#include "process_account_win32.h"
#include "win32_resources.h"

// The temporary folder is the user's own only while its access list says so:
// an administrator, a management tool or another program may have opened it
// to others, and an elevated updater shares it with the same user's
// unelevated programs. So each folder of ours gets an access list of its own
// that inherits nothing, and an existing one is used only once its owner,
// its access list and its drive show that nobody else can write there.

namespace nemora {
namespace {

const wchar_t* native(const QString& path) {
  return reinterpret_cast<const wchar_t*>(path.utf16());
}

[[noreturn]] void fail(const QString& what, const QString& path, DWORD error) {
  throw FileSystemError(
      QStringLiteral("Cannot %1 the directory \"%2\": error %3").arg(what, path).arg(error));
}

// Full control for the user and SYSTEM, or for an elevated process the
// Administrators group (which then owns it) and SYSTEM, so that the same
// user's unelevated programs cannot write there. Files and folders inside
// inherit it. The list is protected: nothing of the parent's comes in.
LocalMemory<PSECURITY_DESCRIPTOR> privateDescriptor(const QString& path) {
  const ProcessAccount& account = ProcessAccount::current();
  QString sddl;
  if (account.elevated) {
    sddl = QStringLiteral("O:BAD:P(A;OICI;FA;;;BA)(A;OICI;FA;;;SY)");
  } else {
    wchar_t* user = nullptr;
    if (!ConvertSidToStringSidW(account.userSid(), &user)) {
      fail(QStringLiteral("create"), path, GetLastError());
    }
    const LocalMemory<wchar_t*> owned(user);
    sddl = QStringLiteral("D:P(A;OICI;FA;;;%1)(A;OICI;FA;;;SY)").arg(QString::fromWCharArray(user));
  }
  PSECURITY_DESCRIPTOR descriptor = nullptr;
  if (!ConvertStringSecurityDescriptorToSecurityDescriptorW(native(sddl), SDDL_REVISION_1,
                                                            &descriptor, nullptr)) {
    fail(QStringLiteral("create"), path, GetLastError());
  }
  return LocalMemory<PSECURITY_DESCRIPTOR>(descriptor);
}

DWORD volumeFlagsOf(const QString& path) {
  wchar_t root[MAX_PATH + 1] = {};
  if (!GetVolumePathNameW(native(path), root, MAX_PATH)) {
    fail(QStringLiteral("inspect"), path, GetLastError());
  }
  DWORD flags = 0;
  if (!GetVolumeInformationW(root, nullptr, 0, nullptr, nullptr, &flags, nullptr, 0)) {
    fail(QStringLiteral("inspect"), path, GetLastError());
  }
  return flags;
}

}  // namespace

void makePrivateDirectory(const QString& path) {
  const LocalMemory<PSECURITY_DESCRIPTOR> descriptor = privateDescriptor(path);
  SECURITY_ATTRIBUTES attributes{sizeof attributes, descriptor.get(), FALSE};
  if (!CreateDirectoryW(native(path), &attributes)) {
    const DWORD error = GetLastError();
    if (error != ERROR_ALREADY_EXISTS) fail(QStringLiteral("create"), path, error);
  }
  checkPrivateDirectory(path);
}

void checkPrivateDirectory(const QString& path) {
  // The entry itself, a junction or link too, never what it leads to.
  HANDLE opened = CreateFileW(native(path), READ_CONTROL | FILE_READ_ATTRIBUTES,
                              FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                              OPEN_EXISTING,
                              FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
  if (opened == INVALID_HANDLE_VALUE) {
    const DWORD error = GetLastError();
    // A folder that we may not even look at belongs to somebody else: that
    // of an elevated run, for one, which only Administrators may open. The
    // user is then told which folder to remove, as for any other owner.
    if (error == ERROR_ACCESS_DENIED) {
      throw UnsafeDirectoryError(path, UnsafeDirectoryError::Reason::OtherOwner);
    }
    fail(QStringLiteral("inspect"), path, error);
  }
  const UniqueHandle folder(opened);
  BY_HANDLE_FILE_INFORMATION info{};
  if (!GetFileInformationByHandle(folder.get(), &info)) {
    fail(QStringLiteral("inspect"), path, GetLastError());
  }
  FolderFacts facts;
  facts.attributes = info.dwFileAttributes;
  facts.volumeFlags = volumeFlagsOf(path);
  PSECURITY_DESCRIPTOR descriptor = nullptr;
  const DWORD error = GetSecurityInfo(folder.get(), SE_FILE_OBJECT,
                                      OWNER_SECURITY_INFORMATION | DACL_SECURITY_INFORMATION,
                                      &facts.owner, nullptr, &facts.dacl, nullptr, &descriptor);
  if (error != ERROR_SUCCESS) fail(QStringLiteral("inspect"), path, error);
  const LocalMemory<PSECURITY_DESCRIPTOR> owned(descriptor);
  if (const auto reason = folderRefusal(facts, ProcessAccount::current())) {
    throw UnsafeDirectoryError(path, *reason);
  }
}

}  // namespace nemora
