// The error of a failed file-system operation.
#pragma once

#include <QString>
#include <stdexcept>

namespace nemora {

// The message names the path and the reason.
class FileSystemError : public std::runtime_error {
 public:
  explicit FileSystemError(const QString& message) : std::runtime_error(message.toStdString()) {}
};

}  // namespace nemora
