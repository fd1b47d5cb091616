// Everything a run needs before its first write, done once: the working
// folder of its own and its lock, the version gate, the serial library, the
// staged files and one decryption of the payloads, which every write then
// shares. Whatever fails here ends the program before any device is
// touched.
#pragma once

#include <QString>
#include <QStringList>
#include <memory>
#include <stdexcept>

#include "plain_payloads.h"
#include "record_report.h"
#include "run_lock.h"
#include "staging_record.h"
#include "stop_signals.h"
#include "uploader_layout.h"

namespace nemora::flash {

// The program's working folder below the temporary directory, beside the
// wizard's: neither program's files or lock are in the other's way.
inline const QString kFlashFolderName = QStringLiteral("Nemora01FirmwareFlash");

// Nothing could be prepared; the message says why.
class PreparationError : public std::runtime_error {
 public:
  explicit PreparationError(const QString& message) : std::runtime_error(message.toStdString()) {}
};

// A stop request came before the run could begin.
class PreparationInterrupted : public std::runtime_error {
 public:
  explicit PreparationInterrupted(const QString& name) : std::runtime_error(name.toStdString()) {}
};

struct PreparedRun {
  UploaderLayout layout;
  // Held for the whole run.
  std::unique_ptr<RunLock> lock;
  StagingRecord staged;
  // The one decryption of the run; its plain files go when it is released,
  // at the latest when it goes.
  std::unique_ptr<PayloadDecryption> payloads;
  QString firmwarePath;
  FirmwareFacts firmware;
  // The ports present once everything else was ready.
  QStringList ports;
};

// assetsPath is the asset bundle's folder. A stop request while it waits
// ends it with PreparationInterrupted; anything that fails with
// PreparationError.
PreparedRun prepareRun(const QString& assetsPath, StopSignals& stops);

}  // namespace nemora::flash
