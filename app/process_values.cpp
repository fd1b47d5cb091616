/*
 * Keeps the one shared ProcessValues object and derives the working directory from it.
 */
#include "process_values.h"

#include <stdexcept>

namespace nemora {

ProcessValues& processValues() {
  // Built at the first call; later calls return the same object.
  static ProcessValues values;
  return values;
}

QString workingDirectory() {
  const auto& temp = processValues().tempDirPath;
  if (!temp) throw std::logic_error("tempDirPath has not been set");
  return *temp + QStringLiteral("/Nemora01FirmwareUpdater/");
}

}  // namespace nemora
