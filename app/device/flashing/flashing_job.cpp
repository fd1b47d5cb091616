#include "flashing_job.h"

#include <QFileInfo>
#include <stdexcept>

#include "diagnostics.h"
#include "file_system_error.h"
#include "uploader_command.h"
#include "uploader_lifetime.h"
#include "uploader_start_failure.h"

namespace nemora {

// Errors end the job through its failed signal; none may escape into the
// event loop.
template <typename Action>
void FlashingJob::guarded(Action&& action) {
  try {
    action();
  } catch (...) {
    fail(std::current_exception());
  }
}

FlashingJob::FlashingJob(UploaderLayout layout, std::optional<QString> devicePort,
                         StagingRecord staged, QObject* parent)
    : FlashingJob(layout, std::move(devicePort), std::move(staged),
                  std::make_unique<PayloadDecryption>(layout), parent) {}

FlashingJob::FlashingJob(UploaderLayout layout, std::optional<QString> devicePort,
                         StagingRecord staged, std::unique_ptr<PlainPayloads> payloads,
                         QObject* parent)
    : UploadJob(parent),
      layout_(std::move(layout)),
      devicePort_(std::move(devicePort)),
      staged_(std::move(staged)),
      payloads_(std::move(payloads)) {
  watchdog_.setSingleShot(true);
  watchdog_.setInterval(kWatchdogInterval);
  connect(&watchdog_, &QTimer::timeout, this, [this] { guarded([this] { watchdogExpired(); }); });
  startTimeout_.setSingleShot(true);
  startTimeout_.setInterval(kStartTimeout);
  connect(&startTimeout_, &QTimer::timeout, this, [this] { guarded([this] { startTimedOut(); }); });
  silenceTick_.setSingleShot(true);
  // The seconds reported are whole ones: a coarse timer could fire early.
  silenceTick_.setTimerType(Qt::PreciseTimer);
  connect(&silenceTick_, &QTimer::timeout, this, [this] { guarded([this] { silenceTicked(); }); });
}

FlashingJob::~FlashingJob() {
  stopUploader();
  // Only now that the uploader has exited: on Windows a file it still held
  // open could not be removed.
  payloads_->release();
}

void FlashingJob::setWatchdogInterval(std::chrono::milliseconds interval) {
  watchdog_.setInterval(interval);
}

void FlashingJob::setStartTimeout(std::chrono::milliseconds timeout) {
  startTimeout_.setInterval(timeout);
}

void FlashingJob::setSilenceThreshold(std::chrono::milliseconds threshold) {
  silenceThreshold_ = threshold;
}

void FlashingJob::start() {
  stage_ = Stage::Decrypting;
  guarded([&] {
    payloads_->prepare(this)
        .then(this,
              [this](const QString& firmwarePath) { guarded([&] { decrypted(firmwarePath); }); })
        .onFailed(this, [this] { fail(std::current_exception()); });
  });
}

void FlashingJob::decrypted(const QString& firmwarePath) {
  if (goneWhileDecrypting_) {
    finish({UploadOutcome::ConnectionLost, std::nullopt, UploaderStop::PortGone});
    return;
  }
  debugLine(QStringLiteral("Uploading firmware."));
  if (!devicePort_) {
    finish({UploadOutcome::NoPort, std::nullopt, std::nullopt});
    return;
  }
  // The uploader runs in the folder of the decrypted firmware and is given
  // its name alone.
  hexFileName_ = QFileInfo(firmwarePath).fileName();
  arguments_ = uploaderArguments(*devicePort_, hexFileName_);
  startUploader();
}

void FlashingJob::startUploader() {
  stage_ = Stage::Starting;
  const UploaderProgram* candidate = nullptr;
  while (!candidate && nextProgram_ < layout_.programs.size()) {
    const UploaderProgram& program = layout_.programs.at(nextProgram_++);
    const QString file = program.deliveredFile.isEmpty() ? layout_.pathOf(program.stagedName)
                                                         : program.deliveredFile;
    try {
      // Kept open until the system has made the process from it, so that
      // nobody can put another program in its place in between.
      keptUploader_ = checkFileHoldsStaged(file, staged_, program.stagedName);
      if (layout_.closedUploaderFolder) checkUploaderFolderHoldsOnlyOurs(layout_, staged_);
      candidate = &program;
    } catch (const FileSystemError& refusal) {
      // Counts as a start that failed. Antivirus software removes a copy
      // that it distrusts, often in the moment it was written.
      keptUploader_.reset();
      const QString reason = QString::fromUtf8(refusal.what());
      debugLine(QStringLiteral("Not starting ") + program.path + QStringLiteral(": ") + reason);
      startFailedBecause(program.path,
                         QFileInfo::exists(file) ? StartFailure::Other : StartFailure::FileGone,
                         reason);
    }
  }
  if (!candidate) {
    process_.reset();
    finish({UploadOutcome::NotStarted, std::nullopt, std::nullopt});
    return;
  }
  const UploaderProgram& program = *candidate;
  process_ = std::make_unique<QProcess>(this);
  QProcess& process = *process_;
  process.setProgram(program.path);
  process.setArguments(arguments_);
  process.setWorkingDirectory(program.workingDirectory);
  process.setProcessChannelMode(QProcess::SeparateChannels);
  // Standard output is never read; a full pipe must not stall the uploader.
  process.setStandardOutputFile(QProcess::nullDevice());
  process.setStandardInputFile(QProcess::nullDevice());
  tieToUpdater(process, [this](const QString& reason) { uploaderNotTied(reason); });
  connect(&process, &QProcess::started, this, [this] { guarded([this] { uploaderStarted(); }); });
  connect(&process, &QProcess::errorOccurred, this,
          [this](QProcess::ProcessError error) { guarded([&] { processError(error); }); });
  connect(&process, &QProcess::readyReadStandardError, this,
          [this] { guarded([this] { readChunk(); }); });
  connect(&process, &QProcess::finished, this,
          [this](int exitCode, QProcess::ExitStatus exitStatus) {
            guarded([&] { uploaderFinished(exitCode, exitStatus); });
          });
  process.start();
}

void FlashingJob::startFailedBecause(const QString& program, StartFailure cause,
                                     const QString& message) {
  startFailures_.append(cause);
  startFailedThisRun_ = true;
  emit startFailed({program, cause, message});
}

void FlashingJob::uploaderNotTied(const QString& reason) {
  keptUploader_.reset();
  debugLine(QStringLiteral("The uploader from ") + process_->program() +
            QStringLiteral(" was ended before it ran: ") + reason);
  startFailedBecause(process_->program(), StartFailure::Other, reason);
  // Its started and finished signals are no start of ours.
  process_->disconnect(this);
  QMetaObject::invokeMethod(
      this, [this] { guarded([this] { tryNextProgram(); }); }, Qt::QueuedConnection);
}

void FlashingJob::processError(QProcess::ProcessError error) {
  if (error == QProcess::FailedToStart) keptUploader_.reset();
  if (stage_ == Stage::Starting && error == QProcess::FailedToStart) {
    const QString message = process_->errorString();
    debugLine(QStringLiteral("The uploader did not start from ") + process_->program() +
              QStringLiteral(": ") + message);
    startFailedBecause(process_->program(), startFailureCause(message), message);
    // The failed process may still be inside its own start call: replace it
    // only once that has returned.
    QMetaObject::invokeMethod(
        this, [this] { guarded([this] { tryNextProgram(); }); }, Qt::QueuedConnection);
    return;
  }
  // A crash is followed by the finished signal, which judges it.
  if (stage_ != Stage::Writing || error == QProcess::Crashed) return;
  throw std::runtime_error("The uploader's output could not be read: " +
                           process_->errorString().toStdString());
}

void FlashingJob::tryNextProgram() {
  if (stage_ != Stage::Starting) return;
  stopUploader();
  startUploader();
}

void FlashingJob::uploaderStarted() {
  keptUploader_.reset();
  if (stage_ != Stage::Starting) return;
  stage_ = Stage::Writing;
  // The program that started is the one that reads back.
  startedProgram_ = nextProgram_ - 1;
  if (startFailedThisRun_) emit startedInstead(process_->program());
  startFailedThisRun_ = false;
  watchdog_.start();
  startTimeout_.start();
  silenceBegins();
}

void FlashingJob::readChunk() {
  if (stage_ != Stage::Writing || timedOut_) return;
  const QByteArray chunk = process_->readAllStandardError();
  if (chunk.isEmpty()) return;
  watchdog_.start();
  silenceBegins();
  const QString text = decoder_.decode(chunk);
  scanner_.feed(text);
  // The read-back's progress bar is headed "Reading", as the write's is
  // "Writing".
  const bool begun = text.contains(run_ == Run::Write ? u"Writing" : u"Reading");
  if (begun) startTimeout_.stop();
  emit logAppended(text);
  // Each check sees this chunk alone: many "#" in one chunk count once.
  const bool marks = text.contains(u'#');
  if (run_ == Run::Verify) {
    if (marks) emit progressed(UploadProgress::VerifyMark);
    return;
  }
  if (begun) emit progressed(UploadProgress::Writing);
  if (marks) emit progressed(UploadProgress::Mark);
}

void FlashingJob::silenceBegins() {
  sinceOutput_.start();
  reportedSilence_ = -1;
  silenceTick_.start(silenceThreshold_);
}

void FlashingJob::silenceTicked() {
  if (stage_ != Stage::Writing || timedOut_) return;
  const qint64 silentMs = sinceOutput_.elapsed();
  const qint64 thresholdMs = silenceThreshold_.count();
  if (silentMs < thresholdMs) {
    silenceTick_.start(std::chrono::milliseconds(thresholdMs - silentMs));
    return;
  }
  const int seconds = static_cast<int>(silentMs / 1000);
  if (seconds != reportedSilence_) {
    reportedSilence_ = seconds;
    emit silentFor(seconds);
  }
  // At the next whole second of silence.
  silenceTick_.start(std::chrono::milliseconds(1000 - silentMs % 1000));
}

void FlashingJob::watchdogExpired() {
  if (stage_ != Stage::Writing) return;
  timedOut_ = true;
  startTimeout_.stop();
  silenceTick_.stop();
  process_->kill();
}

void FlashingJob::startTimedOut() {
  // A kill by the watchdog is already under way.
  if (stage_ != Stage::Writing || timedOut_) return;
  stopAndFinish({UploadOutcome::NotResponding, std::nullopt, UploaderStop::NeverBeganWriting});
}

void FlashingJob::deviceGone() {
  switch (stage_) {
    case Stage::Created:
    case Stage::Ended:
      return;
    case Stage::Decrypting:
      // The plain files are still being written; they are removed when the
      // job ends, so it ends once they are there.
      goneWhileDecrypting_ = true;
      return;
    case Stage::Starting:
    case Stage::Writing:
      break;
  }
  guarded([this] {
    stopAndFinish({UploadOutcome::ConnectionLost, std::nullopt, UploaderStop::PortGone});
  });
}

void FlashingJob::stopAndFinish(UploadResult result) {
  const bool ran = process_ && stage_ == Stage::Writing;
  stopUploader();
  if (ran) {
    // What the uploader printed before it was stopped belongs in the log;
    // after a kill by the watchdog its output is no longer read.
    QString rest = timedOut_ ? QString() : decoder_.decode(process_->readAllStandardError());
    rest += decoder_.finish();
    if (!rest.isEmpty()) emit logAppended(rest);
  }
  finish(result);
}

void FlashingJob::uploaderFinished(int exitCode, QProcess::ExitStatus exitStatus) {
  if (stage_ != Stage::Writing) return;
  stopTimers();
  const QString rest = decoder_.finish();
  if (!rest.isEmpty()) {
    scanner_.feed(rest);
    emit logAppended(rest);
  }
  // A stopped or crashed uploader has no exit code of its own, and must never
  // read as a success.
  const int code = (timedOut_ || exitStatus == QProcess::CrashExit) ? -1 : exitCode;
  const UploadOutcome outcome = scanner_.outcome(code);
  if (run_ == Run::Write && verify_ && outcome == UploadOutcome::Succeeded) {
    beginVerification();
    return;
  }
  finish({outcome, code, timedOut_ ? std::optional(UploaderStop::Silent) : std::nullopt});
}

void FlashingJob::beginVerification() {
  run_ = Run::Verify;
  scanner_ = UploadLogScanner();
  arguments_ = verifyArguments(*devicePort_, hexFileName_);
  // The program that wrote, under the same rules; those that could not
  // start for the write are not tried again.
  nextProgram_ = startedProgram_;
  // The write's uploader is still inside its own finished signal: it goes
  // once that has returned.
  process_->disconnect(this);
  process_.release()->deleteLater();
  emit progressed(UploadProgress::Verifying);
  startUploader();
}

void FlashingJob::stopTimers() {
  watchdog_.stop();
  startTimeout_.stop();
  silenceTick_.stop();
}

void FlashingJob::stopUploader() {
  stopTimers();
  keptUploader_.reset();
  if (!process_) return;
  process_->disconnect(this);
  if (process_->state() != QProcess::NotRunning) {
    process_->kill();
    process_->waitForFinished();
  }
}

void FlashingJob::finish(UploadResult result) {
  if (stage_ == Stage::Ended) return;
  stage_ = Stage::Ended;
  result.startFailures = startFailures_;
  stopTimers();
  if (run_ == Run::Verify) {
    switch (result.outcome) {
      case UploadOutcome::Succeeded:
        result.verification = Verification::Passed;
        break;
      case UploadOutcome::VerifyMismatch:
        result.verification = Verification::Mismatch;
        break;
      default:
        result.verification = Verification::Failed;
        break;
    }
  }
  // Every way here comes after the uploader has exited, or when none ran.
  payloads_->release();
  emit finished(result);
}

void FlashingJob::fail(std::exception_ptr error) {
  if (stage_ == Stage::Ended) return;
  stage_ = Stage::Ended;
  stopUploader();
  payloads_->release();
  emit failed(error);
}

}  // namespace nemora
