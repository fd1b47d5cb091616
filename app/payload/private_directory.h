// The directories of the working directory, kept private to the user.
//
// The staged uploader is executed from below the temporary directory, which
// on POSIX systems is usually shared by all users, and on Windows is the
// user's own only as long as nobody has changed its access list. Another user
// who made one of our directories first, or replaced it with a link, could
// make us run their program or overwrite a file of ours, so a directory that
// is not plainly ours is refused.
#pragma once

#include <QString>
#include <stdexcept>

namespace nemora {

class UnsafeDirectoryError : public std::runtime_error {
 public:
  enum class Reason {
    SymbolicLink,
    NotADirectory,
    OtherOwner,
    WritableByOthers,
    // Windows: the folder's drive keeps no access rights (FAT, exFAT), so
    // anyone may write there whatever the folder asks.
    NoAccessRights,
  };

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
      case Reason::NoAccessRights:
        return QStringLiteral("its drive keeps no access rights");
      case Reason::WritableByOthers:
        break;
    }
    return QStringLiteral("it is writable by group or others");
  }

  QString path_;
  Reason reason_;
};

// Creates the directory at path when it is missing (its parent must exist),
// private to the user (on Windows, with an access list of its own that
// inherits nothing), then checks it as checkPrivateDirectory does. Throws
// FileSystemError when it cannot be created.
void makePrivateDirectory(const QString& path);

// Throws UnsafeDirectoryError when path is a symbolic link (on Windows any
// reparse point, a junction too), not a directory, not owned by the current
// user (on Windows also when its access list keeps us from opening it), or
// writable by others, or (Windows) lies on a drive without access rights,
// and FileSystemError when it cannot be inspected otherwise (it is missing,
// for example).
void checkPrivateDirectory(const QString& path);

}  // namespace nemora
