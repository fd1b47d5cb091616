// Failures of libserialport calls.
#pragma once

#include <QString>
#include <stdexcept>

namespace nemora {

// A libserialport call failed; message and code are the library's last error.
// The code is never zero: a zero code means the call did not fail.
class SerialError : public std::runtime_error {
 public:
  SerialError(const char* call, QString message, int code);

  const QString& message() const { return message_; }
  int code() const { return code_; }

 private:
  QString message_;
  int code_;
};

// A libserialport call failed and the library gave no error message, so
// there is neither a message nor a code to report.
class UnexplainedSerialError : public std::runtime_error {
 public:
  explicit UnexplainedSerialError(const char* call);
};

}  // namespace nemora
