// Writing the files that the payload code puts into the working directory.
//
// On POSIX systems the working directory usually lies in a temporary
// directory that all users share. These functions never follow a symbolic
// link in the last component of the path, so a link planted there cannot
// redirect a write to another file.
#pragma once

#include <QByteArray>
#include <QString>

namespace nemora {

enum class OutputFileMode {
  // Created readable and writable as the process's defaults allow.
  Data,
  // Readable, writable and executable for the user only, also when the file
  // existed before.
  UserExecutable,
};

// Whether a directory entry exists at path; a symbolic link counts as an
// entry and is not followed. Throws FileSystemError when it cannot be told.
bool outputEntryExists(const QString& path);

// Creates an empty file at path unless an entry exists there already. The
// parent directory must exist. Throws FileSystemError.
void createOutputFile(const QString& path);

// Replaces the content of the file at path with bytes, creating the file
// when it is missing. Refuses a symbolic link. Throws FileSystemError.
void writeOutputFile(const QString& path, const char* data, qsizetype size,
                     OutputFileMode mode = OutputFileMode::Data);

inline void writeOutputFile(const QString& path, const QByteArray& bytes,
                            OutputFileMode mode = OutputFileMode::Data) {
  writeOutputFile(path, bytes.constData(), bytes.size(), mode);
}

}  // namespace nemora
