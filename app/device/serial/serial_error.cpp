/*
 * Composes the what() texts of the serial exceptions, for example "sp_list_ports failed: Busy
 * (error code 16)".
 */
#include "serial_error.h"

namespace nemora {

// The base class is initialised before message_, so the text is built while message still holds
// its value.
SerialError::SerialError(const char* call, QString message, int code)
    : std::runtime_error(QStringLiteral("%1 failed: %2 (error code %3)")
                             .arg(QString::fromUtf8(call), message)
                             .arg(code)
                             .toStdString()),
      message_(std::move(message)),
      code_(code) {}

UnexplainedSerialError::UnexplainedSerialError(const char* call)
    : std::runtime_error(std::string(call) + " failed, and libserialport gave no error message") {}

}  // namespace nemora
