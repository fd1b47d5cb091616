#include "uploader_command.h"

namespace nemora {

QStringList uploaderArguments(const QString& devicePort, const QString& hexFileName) {
  return {
      QStringLiteral("-Cavrdude.conf"),
      QStringLiteral("-v"),
      QStringLiteral("-V"),
      QStringLiteral("-patmega3208"),
      QStringLiteral("-carduino"),
      QStringLiteral("-P") + devicePort,
      QStringLiteral("-b115200"),
      QStringLiteral("-D"),
      QStringLiteral("-Uflash:w:%1:i").arg(hexFileName),
  };
}

QStringList verifyArguments(const QString& devicePort, const QString& hexFileName) {
  return {
      QStringLiteral("-Cavrdude.conf"),
      QStringLiteral("-v"),
      QStringLiteral("-patmega3208"),
      QStringLiteral("-carduino"),
      QStringLiteral("-P") + devicePort,
      QStringLiteral("-b115200"),
      QStringLiteral("-D"),
      QStringLiteral("-Uflash:v:%1:i").arg(hexFileName),
  };
}

}  // namespace nemora
