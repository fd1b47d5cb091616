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
  enum class Reason { SymbolicLink, NotADirectory, OtherOwner, WritableByOthers };

  UnsafeDirectoryError(const QString& path, Reason reason)
      : std::runtime_error(QStringLiteral("Refusing to use the directory \"%1\": %2")
                               .arg(path, describe(reason))
                               .toStdString()),
        path_(path),
        reason_(reason) {}

  // Kept apart from the message, so that the wizard can tell the user in
  // their own language which folder to remove.
  const QString& path() const { return path_; }
  Reason reason() const { return reason_; }

 private:
  static QString describe(Reason reason) {
    switch (reason) {
      case Reason::SymbolicLink:
        return QStringLiteral("it is a symbolic link");
      case Reason::NotADirectory:
        return QStringLiteral("it is not a directory");
      case Reason::OtherOwner:
        return QStringLiteral("it is owned by another user");
      case Reason::WritableByOthers:
        break;
    }
    return QStringLiteral("it is writable by group or others");
  }

  QString path_;
  Reason reason_;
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
