// The flashing job: decrypts the staged payloads, runs the uploader against
// the device's port, follows its error stream and judges the outcome. A write
// that succeeds is read back: the uploader runs once more and compares the
// device's flash with the firmware file, since the bootloader's protocol
// carries a page with no checksum and acknowledges whatever bytes arrived.
// It reports through the signals of UploadJob and changes no state itself.
#pragma once

#include <QElapsedTimer>
#include <QProcess>
#include <QString>
#include <QTimer>
#include <chrono>
#include <exception>
#include <memory>
#include <optional>

#include "output_file.h"
#include "plain_payloads.h"
#include "staging_record.h"
#include "upload_job.h"
#include "upload_outcome.h"
#include "uploader_layout.h"
#include "uploader_output_decoder.h"

namespace nemora {

class FlashingJob : public UploadJob {
  Q_OBJECT

 public:
  // A device that vanishes mid-write leaves the uploader spinning without a
  // word; this long a silence on its error stream ends the write.
  static constexpr std::chrono::milliseconds kWatchdogInterval = std::chrono::seconds(30);
  // A device that never answers keeps the uploader trying to get in sync
  // for most of a minute. One that has not let it begin writing (or reading,
  // in the read-back) this long after its start will not.
  static constexpr std::chrono::milliseconds kStartTimeout = std::chrono::seconds(20);
  // This long a silence of the uploader is reported, and each second of it
  // after, so that the user sees that the updater waits for the device.
  static constexpr std::chrono::milliseconds kSilenceThreshold = std::chrono::seconds(5);

  // staged is what this pass's staging wrote: an uploader is started only
  // from a file that still holds it. The job decrypts the payloads itself
  // and removes the plain files when it ends.
  FlashingJob(UploaderLayout layout, std::optional<QString> devicePort, StagingRecord staged,
              QObject* parent = nullptr);
  // The same, with the plain payloads from payloads, which the job releases
  // when it ends.
  FlashingJob(UploaderLayout layout, std::optional<QString> devicePort, StagingRecord staged,
              std::unique_ptr<PlainPayloads> payloads, QObject* parent = nullptr);
  // Stops a running uploader and waits for it: two uploaders on one port
  // must never happen. Then releases the plain payloads.
  ~FlashingJob() override;

  void setWatchdogInterval(std::chrono::milliseconds interval);
  void setStartTimeout(std::chrono::milliseconds timeout);
  void setSilenceThreshold(std::chrono::milliseconds threshold);
  // Whether a write that succeeds is read back and compared with the file
  // before it counts as a success; on unless told otherwise.
  void setVerify(bool verify) { verify_ = verify; }

  void start() override;
  void deviceGone() override;

 private:
  // Starting and Writing hold for each of the uploader's runs: the write's
  // and the read-back's.
  enum class Stage { Created, Decrypting, Starting, Writing, Ended };
  enum class Run { Write, Verify };

  void decrypted(const QString& firmwarePath);
  void startUploader();
  void tryNextProgram();
  void startFailedBecause(const QString& program, StartFailure cause, const QString& message);
  void uploaderNotTied(const QString& reason);
  void uploaderStarted();
  void readChunk();
  void uploaderFinished(int exitCode, QProcess::ExitStatus exitStatus);
  void beginVerification();
  void processError(QProcess::ProcessError error);
  void watchdogExpired();
  void silenceBegins();
  void silenceTicked();
  void startTimedOut();
  // Stops the uploader, logs what it printed before, and finishes with
  // result.
  void stopAndFinish(UploadResult result);
  void stopUploader();
  void stopTimers();
  void finish(UploadResult result);
  void fail(std::exception_ptr error);
  template <typename Action>
  void guarded(Action&& action);

  const UploaderLayout layout_;
  const std::optional<QString> devicePort_;
  const StagingRecord staged_;
  // Released as soon as the job has ended, however it ended: before finished
  // or failed is emitted, or when the job goes during a write.
  const std::unique_ptr<PlainPayloads> payloads_;
  Stage stage_ = Stage::Created;
  Run run_ = Run::Write;
  bool verify_ = true;
  QString hexFileName_;
  // The next of the layout's programs to try.
  qsizetype nextProgram_ = 0;
  QStringList arguments_;
  // Why each failed start failed, in order.
  QList<StartFailure> startFailures_;
  bool startFailedThisRun_ = false;
  // The layout's program that started last.
  qsizetype startedProgram_ = 0;
  bool timedOut_ = false;
  bool goneWhileDecrypting_ = false;
  // The file of the uploader that is being started, open from its check
  // until the system has made the process from it.
  std::unique_ptr<KeptFile> keptUploader_;
  std::unique_ptr<QProcess> process_;
  UploaderOutputDecoder decoder_;
  UploadLogScanner scanner_;
  QTimer watchdog_;
  QTimer startTimeout_;
  // Since the uploader's start or its last output.
  QElapsedTimer sinceOutput_;
  std::chrono::milliseconds silenceThreshold_ = kSilenceThreshold;
  QTimer silenceTick_;
  int reportedSilence_ = -1;
};

}  // namespace nemora
