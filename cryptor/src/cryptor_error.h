// The errors of the payload cryptor and of the file writing it does.
#pragma once

#include <QString>
#include <stdexcept>

namespace nemora {

// The payload is not in the .enc format, or its input is missing.
class CryptorError : public std::runtime_error {
 public:
  explicit CryptorError(const QString& message) : std::runtime_error(message.toStdString()) {}
};

// A file-system operation failed; the message names the path and the reason.
class FileSystemError : public std::runtime_error {
 public:
  explicit FileSystemError(const QString& message) : std::runtime_error(message.toStdString()) {}
};

}  // namespace nemora
