// The directories of the working directory, kept private to the user.
//
// On POSIX systems the temporary directory is usually shared by all users,
// and the staged uploader is executed from below it. Another user who made
// one of our directories first, or replaced it with a symbolic link, could
// make us run their program or overwrite a file of ours, so a directory that
// is not plainly ours is refused.
#pragma once

#include <QString>
#include <stdexcept>

namespace nemora {

class UnsafeDirectoryError : public std::runtime_error {
 public:
  UnsafeDirectoryError(const QString& path, const QString& reason)
      : std::runtime_error(QStringLiteral("Refusing to use the directory \"%1\": %2")
                               .arg(path, reason)
                               .toStdString()) {}
};

// Creates the directory at path when it is missing (its parent must exist),
// private to the user, then checks it as checkPrivateDirectory does. Throws
// FileSystemError when it cannot be created.
void makePrivateDirectory(const QString& path);

// Throws UnsafeDirectoryError when path is a symbolic link, not a directory,
// not owned by the current user, or writable by group or others, and
// FileSystemError when it cannot be inspected (it is missing, for example).
void checkPrivateDirectory(const QString& path);

}  // namespace nemora
