#include "staging_rows.h"

#include "process_values.h"

namespace nemora {

QList<StagingRow> stagingRows() {
  const ProcessValues& values = processValues();
  const QString firmware = QStringLiteral("avrdude/") + values.firmwareFileName;
  const QString config = QStringLiteral("avrdude/") + values.configFileName;
  return {
#ifdef Q_OS_WIN
      {QStringLiteral("avrdude/Windows/avrdude.exe"), QStringLiteral("avrdude/avrdude.exe")},
      {QStringLiteral("avrdude/Windows/avrdude.pdb"), QStringLiteral("avrdude/avrdude.pdb")},
#else
      // The staged uploader is run from the working directory, so it must be
      // executable; nobody else needs to run it.
      {QStringLiteral("avrdude/Linux/avrdude"), QStringLiteral("avrdude/avrdude"),
       OutputFileMode::UserExecutable},
#endif
      {firmware, firmware},
      {config, config},
  };
}

}  // namespace nemora
