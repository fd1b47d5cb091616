// The error of the payload cryptor.
#pragma once

#include <QString>
#include <stdexcept>

namespace nemora {

// The payload is not in the .enc format, or its input is missing.
class CryptorError : public std::runtime_error {
 public:
  explicit CryptorError(const QString& message) : std::runtime_error(message.toStdString()) {}
};

}  // namespace nemora
