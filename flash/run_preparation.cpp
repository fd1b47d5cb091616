#include "run_preparation.h"

#include <QCryptographicHash>
#include <QEventLoop>
#include <QFuture>
#include <QFutureWatcher>
#include <exception>

#include "asset_staging.h"
#include "decrypted_payloads.h"
#include "file_system_error.h"
#include "output_file.h"
#include "serial_ports.h"
#include "tessel/storage.h"
#include "version_gate.h"

namespace nemora::flash {

namespace {

// Runs the event loop until the work is done, which it needs for its
// continuations, or until a stop request comes.
template <typename T>
T await(QFuture<T> future, StopSignals& stops) {
  if (!future.isFinished()) {
    QEventLoop loop;
    QFutureWatcher<T> watcher;
    QObject::connect(&watcher, &QFutureWatcherBase::finished, &loop, &QEventLoop::quit);
    QObject::connect(&stops, &StopSignals::stopRequested, &loop, &QEventLoop::quit);
    watcher.setFuture(future);
    if (!future.isFinished() && stops.requested().isEmpty()) loop.exec();
  }
  if (!stops.requested().isEmpty()) throw PreparationInterrupted(stops.requested());
  // Throws what the work failed with.
  return future.result();
}

// what, then the error's own words.
template <typename Work>
auto failingWith(const QString& what, Work&& work) {
  try {
    return work();
  } catch (const PreparationInterrupted&) {
    throw;
  } catch (const std::exception& error) {
    throw PreparationError(what + QStringLiteral(": ") + QString::fromUtf8(error.what()));
  }
}

QString holderText(const RunLock& lock) {
  return lock.holder() ? QStringLiteral(" (process %1)").arg(lock.holder()) : QString();
}

}  // namespace

PreparedRun prepareRun(const QString& assetsPath, StopSignals& stops) {
  PreparedRun run;
  const QString temp = failingWith(QStringLiteral("No temporary directory"),
                                   [&] { return await(tessel::temporaryDirectory(), stops); });
  // The delivered folder's uploader is the next one tried when security
  // software refuses the staged copy, as in the wizard.
  run.layout = makeUploaderLayout(temp, kFlashFolderName, assetsPath);

  // Two runs would stage over each other's files while uploaders read them.
  run.lock = std::make_unique<RunLock>(run.layout);
  switch (run.lock->state()) {
    case RunLock::State::Held:
      break;
    case RunLock::State::HeldElsewhere:
      throw PreparationError(
          QStringLiteral("Another nemora01-flash%1 is running in %2; only one may run at a time")
              .arg(holderText(*run.lock), run.layout.workingDirectory));
    case RunLock::State::Unavailable:
      throw PreparationError(QStringLiteral("The working folder cannot be used: %1")
                                 .arg(run.lock->unavailableBecause()));
  }
  // A run that was killed during its writes left its plain files behind;
  // only the lock's holder may remove them.
  removeDecryptedPayloads(run.layout);

  if (!isFirmwareVersionSupported()) {
    throw PreparationError(
        QStringLiteral("The firmware's version is not supported: %1").arg(kFirmwareFileName));
  }
  // The serial library is needed by every write; without it none can be
  // told from another.
  run.ports = failingWith(QStringLiteral("The serial ports cannot be listed"),
                          [] { return listPortNames(); });

  run.staged = failingWith(QStringLiteral("The files could not be staged"), [&] {
    return await(copyAssetsToWorkingDirectory(tessel::AssetBundle(assetsPath), run.layout), stops);
  });
  // Writes start only an uploader that is what staging wrote.
  QStringList refusals;
  bool startable = false;
  for (const UploaderProgram& program : run.layout.programs) {
    try {
      checkStagedFile(run.layout, run.staged, program.stagedName);
      startable = true;
      break;
    } catch (const FileSystemError& refusal) {
      refusals << QString::fromUtf8(refusal.what());
    }
  }
  if (!startable) {
    throw PreparationError(
        QStringLiteral("No uploader can be started: %1").arg(refusals.join(u' ')));
  }

  run.payloads = std::make_unique<PayloadDecryption>(run.layout);
  QObject context;
  run.firmwarePath = failingWith(QStringLiteral("The payloads could not be decrypted"),
                                 [&] { return await(run.payloads->prepare(&context), stops); });
  run.firmware.version = firmwareVersion().value_or(QString());
  run.firmware.sha256 = failingWith(QStringLiteral("The plain firmware cannot be read"), [&] {
    return QCryptographicHash::hash(readOwnRegularFile(run.firmwarePath),
                                    QCryptographicHash::Sha256)
        .toHex();
  });
  return run;
}

}  // namespace nemora::flash
