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
#include "staging_record.h"
#include "wizard_work.h"

namespace stand_in {

constexpr int kPatienceMs = 60000;
inline const QString kPort = QStringLiteral("/dev/ttyNEMORA0");
inline const QByteArray kPlainConfig = "# stand-in configuration\n";
inline const QByteArray kPlainFirmware = ":00000001FF\n";
// A listing that, taken from JobWork::listings, throws as a failing serial
// library does.
inline const QStringList kFailingListing = {QStringLiteral("!fail-list")};

// How the working directory looks when the write starts. All but the
// payload rows stage everything; the tests change it afterwards.
enum class Staging {
  StagedUploader,      // the uploader lies in its directory as "avrdude"
  PlantedWindowsName,  // an "avrdude.exe" lies there as well, never staged
  ForeignOnPath,       // an "avrdude.exe" on PATH, and only "avrdude" staged
  NoUploader,          // staged, then removed
  Unrecorded,          // the uploader lies there, but this pass's staging recorded nothing
  PlantedLink,         // a link to a copy of the staged uploader elsewhere takes its place
  PlantedScript,       // a script takes the staged uploader's place
  PlantedFifo,         // a FIFO takes the staged uploader's place
  ForeignUploader,     // the staged uploader now belongs to another user
  OpenWorkingFolder,   // the working folder became writable by others
  NoConfigPayload,     // the configuration payload was never staged
  NoFirmwarePayload,   // the firmware payload was never staged
};

bool writeFile(const QString& path, const QByteArray& bytes);
QByteArray readFile(const QString& path);
bool copyExecutable(const QString& from, const QString& to);

// Seals the plain configuration and firmware into folder, under the names
// that staging gives them. Payloads are sealed by the payload tool: the keys
// are settings of the build. Returns what went wrong; empty on success.
QString sealPayloads(const QString& folder);

// The staging record of the files in folder, named below the working
// directory as staging names them.
nemora::StagingRecord recordOf(const QString& folder, const QStringList& names);

// Stages the payloads sealed in sealedFolder and the stand-in (as
// "avrdude") into the working directory below tempFolder, leaving out the
// payload that staging says, and sets record to what staging would have
// recorded (nothing for Unrecorded). Returns the uploader's directory;
// empty on failure.
QString stageWorkingDirectory(const QString& sealedFolder, const QString& tempFolder,
                              Staging staging, nemora::StagingRecord& record);

// Writes the stand-in's script (see uploader_stand_in.cpp) and points the
// stand-in at it and at the file where it records how it was started.
bool useScript(const QString& scriptPath, const QByteArray& script, const QString& recordPath);

// What the stand-in that recorded into recordPath read of the file name
// ("avrdude.conf", "Nemora01_V1100.hex"); empty when it read none.
QByteArray readByStandIn(const QString& recordPath, const QString& name);

// The decrypted files, any entry named *.conf or *.hex, that lie in the
// uploader's directory.
QStringList decryptedFilesIn(const QString& uploaderDir);

// The wizard's work with the real flashing job; the job's watchdog is the one
// given, its start timeout and silence threshold those set below.
class JobWork : public nemora::WizardWork {
 public:
  JobWork(bool hasPort, std::chrono::milliseconds watchdog)
      : hasPort_(hasPort), watchdog_(watchdog) {}

  QFuture<nemora::StagingRecord> copyAssetsToWorkingDirectory(
      const nemora::UploaderLayout&) override;
  bool isFirmwareVersionSupported() override { return true; }
  QStringList listPortNames() override;
  void probePort(const QString&) override {}
  std::optional<QString> missingSerialPortGroup() override { return std::nullopt; }
  bool logShowsPortAccessDenied(const QString&) override { return false; }
  bool logShowsPortBusy(const QString&) override { return false; }
  std::unique_ptr<nemora::UploadJob> makeUploadJob(const nemora::UploaderLayout& layout,
                                                   const std::optional<QString>& devicePort,
                                                   const nemora::StagingRecord& record) override;

  // What the test staged, as staging records it.
  nemora::StagingRecord staged;
  std::chrono::milliseconds startTimeout = nemora::FlashingJob::kStartTimeout;
  std::chrono::milliseconds silenceThreshold = nemora::FlashingJob::kSilenceThreshold;

  // The answers of the next listings, in turn (kFailingListing throws).
  // Once they are used up, the device's port appears between the two
  // listings of a pass when hasPort was given, and stays.
  QList<QStringList> listings;
  // How many listings were asked for.
  int listingCalls = 0;
  QPointer<nemora::FlashingJob> job;
  bool ended = false;

 private:
  bool hasPort_;
  std::chrono::milliseconds watchdog_;
  int listingCount_ = 0;
};

}  // namespace stand_in
