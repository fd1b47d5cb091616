/*
 * Makes a directory with mode 0700 or takes one that already exists, then puts either through the
 * same check. The check can also be called alone, for a directory that must already be there. A
 * failed system call ends as FileSystemError, an unfit entry as UnsafeDirectoryError.
 */
#include <sys/stat.h>
#include <unistd.h>

#include <QFile>
#include <cerrno>
#include <cstring>

#include "file_system_error.h"
#include "private_directory.h"

namespace nemora {
namespace {

[[noreturn]] void fail(const QString& what, const QString& path, int error) {
  throw FileSystemError(QStringLiteral("Cannot %1 the directory \"%2\": %3")
                            .arg(what, path, QString::fromLocal8Bit(std::strerror(error))));
}

}  // namespace

void makePrivateDirectory(const QString& path) {
  // EEXIST passes because an earlier run may have left the directory; a file or link of that name
  // passes here too and is refused by the check below.
  if (::mkdir(QFile::encodeName(path).constData(), 0700) != 0 && errno != EEXIST) {
    fail(QStringLiteral("create"), path, errno);
  }
  checkPrivateDirectory(path);
}

void checkPrivateDirectory(const QString& path) {
  struct stat info {};
  // stat would follow a link and describe its target, so the S_ISLNK test below could never match.
  if (::lstat(QFile::encodeName(path).constData(), &info) != 0) {
    fail(QStringLiteral("inspect"), path, errno);
  }
  using Reason = UnsafeDirectoryError::Reason;
  if (S_ISLNK(info.st_mode)) throw UnsafeDirectoryError(path, Reason::SymbolicLink);
  if (!S_ISDIR(info.st_mode)) throw UnsafeDirectoryError(path, Reason::NotADirectory);
  if (info.st_uid != ::geteuid()) throw UnsafeDirectoryError(path, Reason::OtherOwner);
  // Only the write bits count: 0755 passes, 0775 is refused.
  if ((info.st_mode & (S_IWGRP | S_IWOTH)) != 0) {
    throw UnsafeDirectoryError(path, Reason::WritableByOthers);
  }
}

}  // namespace nemora
