// The real flashing job against the scripted stand-in uploader: sealed
// payloads, a staged working directory, and the wizard's work that makes the
// job. Shared by the flashing job's tests and the window tests of a write.
#pragma once

#include <QByteArray>
#include <QList>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <chrono>
#include <optional>

#include "flashing_job.h"
#include "wizard_work.h"

namespace stand_in {

constexpr int kPatienceMs = 60000;
inline const QString kPort = QStringLiteral("/dev/ttyNEMORA0");
inline const QByteArray kPlainConfig = "# stand-in configuration\n";
inline const QByteArray kPlainFirmware = ":00000001FF\n";

enum class Staging {
  StagedUploader,     // the uploader lies in its directory as "avrdude"
  WindowsName,        // "avrdude.exe" lies there as well
  ForeignOnPath,      // an "avrdude.exe" on PATH, and only "avrdude" staged
  NoUploader,         // neither name can be started
  NoConfigPayload,    // the configuration payload was never staged
  NoFirmwarePayload,  // the firmware payload was never staged
};

bool writeFile(const QString& path, const QByteArray& bytes);
QByteArray readFile(const QString& path);
bool copyExecutable(const QString& from, const QString& to);

// Seals the plain configuration and firmware into folder, under the names
// that staging gives them. Payloads are sealed by the payload tool: the keys
// are settings of the build. Returns what went wrong; empty on success.
QString sealPayloads(const QString& folder);

// Stages the payloads sealed in sealedFolder and the stand-in into the
// working directory below tempFolder, as staging says; ForeignOnPath puts a
// folder in front of PATH. Returns the uploader's directory; empty on
// failure.
QString stageWorkingDirectory(const QString& sealedFolder, const QString& tempFolder,
                              Staging staging);

// Writes the stand-in's script (see uploader_stand_in.cpp) and points the
// stand-in at it and at the file where it records how it was started.
bool useScript(const QString& scriptPath, const QByteArray& script, const QString& recordPath);

// The wizard's work with the real flashing job; the job's watchdog is the one
// given.
class JobWork : public nemora::WizardWork {
 public:
  JobWork(bool hasPort, std::chrono::milliseconds watchdog)
      : hasPort_(hasPort), watchdog_(watchdog) {}

  QFuture<void> copyAssetsToWorkingDirectory(const nemora::UploaderLayout&) override;
  bool isFirmwareVersionSupported() override { return true; }
  QStringList listPortNames() override;
  void probePort(const QString&) override {}
  std::unique_ptr<nemora::UploadJob> makeUploadJob(
      const nemora::UploaderLayout& layout, const std::optional<QString>& devicePort) override;

  // The answers of the next listings, in turn. Once they are used up, the
  // device's port appears between the two listings of a pass when hasPort
  // was given.
  QList<QStringList> listings;
  QPointer<nemora::FlashingJob> job;
  bool ended = false;

 private:
  bool hasPort_;
  std::chrono::milliseconds watchdog_;
  int listingCount_ = 0;
};

}  // namespace stand_in
