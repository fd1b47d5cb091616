// The values that the whole application shares. This module is the only
// place that holds process-wide state.
#pragma once

#include <QString>
#include <optional>

namespace nemora {

struct ProcessValues {
  // The uploader's error-stream text, then the return-code line.
  QString uploadLog;
  // The uploader's exit code in decimal; empty while none is known.
  QString uploadReturnCode;
  // The system temporary directory, set once by the entry.
  std::optional<QString> tempDirPath;
  // Names of the encrypted payloads; never changed.
  QString firmwareFileName = QStringLiteral("Nemora01_V1100.enc");
  QString configFileName = QStringLiteral("avrdude.enc");
  // The dotted firmware version, written by the version gate.
  QString firmwareVersion;
};

ProcessValues& processValues();

// The working directory below the temporary directory, always "/"-separated
// and with a trailing separator. Throws when tempDirPath has not been set.
QString workingDirectory();

}  // namespace nemora
