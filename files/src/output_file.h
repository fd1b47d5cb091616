// Writing the files that the payload code puts into the working directory,
// reading back a file of them that is about to be trusted, and removing one.
//
// Only a new regular file is ever opened for writing. Whatever lies at the
// target's name (a symbolic link, a hard link to a file elsewhere, a FIFO, a
// device node) is replaced as a directory entry and never opened, so a write
// can neither reach another file nor block.
#pragma once

#include <QByteArray>
#include <QString>
#include <memory>

namespace nemora {

enum class OutputFileMode {
  // Readable and writable by the user only.
  Data,
  // Readable, writable and executable by the user only.
  UserExecutable,
};

// Whether a directory entry exists at path; a symbolic link counts as an
// entry and is not followed. Throws FileSystemError when it cannot be told.
bool outputEntryExists(const QString& path);

// Creates an empty file at path, private to the user, unless an entry exists
// there already; an existing entry is left alone and never opened. The
// parent directory must exist. Throws FileSystemError.
void createOutputFile(const QString& path);

// Writes bytes into a new file beside path and then puts that file in
// path's place, so that the entry at path is replaced whatever it was and a
// reader sees either the old file or the whole new one. The parent directory
// must exist. Throws FileSystemError; path is then left as it was.
void writeOutputFile(const QString& path, const char* data, qsizetype size,
                     OutputFileMode mode = OutputFileMode::Data);

inline void writeOutputFile(const QString& path, const QByteArray& bytes,
                            OutputFileMode mode = OutputFileMode::Data) {
  writeOutputFile(path, bytes.constData(), bytes.size(), mode);
}

// Removes the entry at path without opening it; a symbolic link in the last
// component goes itself, not what it points to. Nothing happens when there is
// no entry. Throws FileSystemError, for a directory too.
void removeOutputFile(const QString& path);

// The whole content of the file at path, which must be a regular file of
// the current user; a symbolic link in the last component is not followed,
// and a FIFO or a device is never waited for. Throws FileSystemError that
// says which of these it is not.
QByteArray readOwnRegularFile(const QString& path);

// A file that readOwnRegularFile read, still open. On Windows nobody can
// write, rename or remove it while it stays open, so a program started from
// it is the one that was read; POSIX keeps nothing from changing it.
class KeptFile {
 public:
  virtual ~KeptFile() = default;
};

// The same, and keeps the file open in kept until the caller lets go of it.
QByteArray readOwnRegularFile(const QString& path, std::unique_ptr<KeptFile>& kept);

}  // namespace nemora
