#include "flashing_job.h"

#include <stdexcept>

#include "diagnostics.h"
#include "flashing_outcome.h"
#include "payload/decrypt_file.h"
#include "process_values.h"

namespace nemora {

namespace {

// Payload names are relative to the working directory.
QString inUploaderDirectory(const QString& name) { return QStringLiteral("avrdude/") + name; }

}  // namespace

// Errors end the job through its future; none may escape into the event loop.
template <typename Action>
void FlashingJob::guarded(Action&& action) {
  try {
    action();
  } catch (...) {
    fail(std::current_exception());
  }
}

FlashingJob::FlashingJob(_MyStatefulWidgetState& wizard, std::optional<QString> devicePort)
    : QObject(&wizard), wizard_(wizard), devicePort_(std::move(devicePort)) {
  watchdog_.setSingleShot(true);
  watchdog_.setInterval(kWatchdogInterval);
  connect(&watchdog_, &QTimer::timeout, this, [this] { guarded([this] { watchdogExpired(); }); });
}

FlashingJob::~FlashingJob() { stopUploader(); }

void FlashingJob::setWatchdogInterval(std::chrono::milliseconds interval) {
  watchdog_.setInterval(interval);
}

QFuture<void> FlashingJob::start() {
  promise_.start();
  QFuture<void> future = promise_.future();
  stage_ = Stage::Decrypting;
  const auto& values = processValues();
  const QString configIn = inUploaderDirectory(values.configFileName);
  const QString configOut =
      inUploaderDirectory(plainPayloadName(values.configFileName, QStringLiteral(".conf")));
  const QString firmwareIn = inUploaderDirectory(values.firmwareFileName);
  const QString firmwareOut =
      inUploaderDirectory(plainPayloadName(values.firmwareFileName, QStringLiteral(".hex")));
  guarded([&] {
    decryptFile(configIn, configOut)
        .then(this, [firmwareIn, firmwareOut] { return decryptFile(firmwareIn, firmwareOut); })
        .unwrap()
        .then(this, [this] { guarded([this] { decrypted(); }); })
        .onFailed(this, [this] { fail(std::current_exception()); });
  });
  return future;
}

void FlashingJob::decrypted() {
  debugLine(QStringLiteral("Uploading firmware."));
  if (!devicePort_) {
    // Deliberately no redraw: the write step keeps showing its running state.
    processValues().uploadLog = QStringLiteral("未実行: ポート指定がNullのため");
    end();
    return;
  }
  const auto& tempDirPath = processValues().tempDirPath;
  if (!tempDirPath) throw std::logic_error("tempDirPath has not been set");
  startUploader(firstUploaderStart(*tempDirPath));
}

void FlashingJob::startUploader(const UploaderStart& how) {
  stage_ = Stage::Starting;
  process_ = std::make_unique<QProcess>(this);
  QProcess& process = *process_;
  process.setProgram(how.program);
  process.setArguments(uploaderArguments(*devicePort_, processValues().firmwareFileName));
  process.setWorkingDirectory(how.workingDirectory);
  process.setProcessChannelMode(QProcess::SeparateChannels);
  // Standard output is never read; a full pipe must not stall the uploader.
  process.setStandardOutputFile(QProcess::nullDevice());
  process.setStandardInputFile(QProcess::nullDevice());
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

void FlashingJob::processError(QProcess::ProcessError error) {
  if (stage_ == Stage::Starting && error == QProcess::FailedToStart) {
    // The failed process may still be inside its own start call: replace it
    // only once that has returned.
    QMetaObject::invokeMethod(
        this, [this] { guarded([this] { startFailed(); }); }, Qt::QueuedConnection);
    return;
  }
  // A crash is followed by the finished signal, which judges it.
  if (stage_ != Stage::Writing || error == QProcess::Crashed) return;
  throw std::runtime_error("The uploader's output could not be read: " +
                           process_->errorString().toStdString());
}

void FlashingJob::startFailed() {
  if (stage_ != Stage::Starting) return;
  const auto& tempDirPath = processValues().tempDirPath;
  if (!fallbackTried_ && tempDirPath) {
    // The error texts wait for the fallback: shown now, they would stay on
    // screen during a successful write.
    fallbackTried_ = true;
    startUploader(fallbackUploaderStart(*tempDirPath));
    return;
  }
  process_.reset();
  wizard_.setState([](WizardState& s) {
    s.writeHeaderText = QStringLiteral("エラーが発生しました");
    s.writeMessage = QStringLiteral("戻るボタンを押下しはじめからやり直してください。");
    s.backEnabled = true;
  });
  end();
}

void FlashingJob::uploaderStarted() {
  if (stage_ != Stage::Starting) return;
  stage_ = Stage::Writing;
  dots_ = QStringLiteral(".");
  watchdog_.start();
}

void FlashingJob::readChunk() {
  if (stage_ != Stage::Writing || timedOut_) return;
  const QByteArray chunk = process_->readAllStandardError();
  if (chunk.isEmpty()) return;
  watchdog_.start();
  appendText(decoder_.decode(chunk));
}

void FlashingJob::appendText(const QString& text) {
  processValues().uploadLog += text;
  wizard_.setState([](WizardState&) {});
  // Each check sees this chunk alone: many "#" in one chunk count once.
  if (text.contains(QStringLiteral("Writing"))) {
    wizard_.setState([](WizardState& s) { s.progressRatio = 0.5; });
  }
  if (text.contains(u'#')) {
    dots_ += u'.';
    if (dots_.size() > 5) dots_ = QStringLiteral(".");
    wizard_.setState([this](WizardState& s) {
      s.progressRatio += 0.01;
      s.writeMessage = QStringLiteral("ファームウェアを書き込んでいます") + dots_;
    });
  }
}

void FlashingJob::watchdogExpired() {
  if (stage_ != Stage::Writing) return;
  timedOut_ = true;
  processValues().uploadLog +=
      QStringLiteral("\n書き込みツールが30秒間応答しなかったため停止しました。");
  wizard_.setState([](WizardState&) {});
  process_->kill();
}

void FlashingJob::uploaderFinished(int exitCode, QProcess::ExitStatus exitStatus) {
  if (stage_ != Stage::Writing) return;
  watchdog_.stop();
  auto& values = processValues();
  values.uploadLog += decoder_.finish();
  // A stopped or crashed uploader has no exit code of its own, and must never
  // read as a success.
  const int code = (timedOut_ || exitStatus == QProcess::CrashExit) ? -1 : exitCode;
  values.uploadReturnCode = QString::number(code);
  values.uploadLog += QStringLiteral("\nReturn Code:") + values.uploadReturnCode;
  const FlashingOutcome outcome = classifyUpload(values.uploadReturnCode, values.uploadLog);
  wizard_.setState([outcome](WizardState& s) {
    s.writeHeaderText = QStringLiteral("書き込み完了");
    s.writeMessage = QStringLiteral("ファームウェアの書き込みが正しく終了しました。");
    applyOutcome(outcome, s);
  });
  if (outcome == FlashingOutcome::Succeeded) debugLine(QStringLiteral("Upload firmware. Done."));
  end();
}

void FlashingJob::stopUploader() {
  watchdog_.stop();
  if (!process_) return;
  // Two uploaders on one port must never happen, so a job that ends early
  // takes its uploader with it.
  process_->disconnect(this);
  if (process_->state() != QProcess::NotRunning) {
    process_->kill();
    process_->waitForFinished();
  }
}

void FlashingJob::end() {
  if (stage_ == Stage::Ended) return;
  stage_ = Stage::Ended;
  watchdog_.stop();
  promise_.finish();
  deleteLater();
}

void FlashingJob::fail(std::exception_ptr error) {
  if (stage_ == Stage::Ended) return;
  stage_ = Stage::Ended;
  stopUploader();
  promise_.setException(error);
  promise_.finish();
  deleteLater();
}

QFuture<void> uploadFirmware(_MyStatefulWidgetState& wizard,
                             const std::optional<QString>& devicePort) {
  return uploadFirmware(wizard, devicePort, FlashingJob::kWatchdogInterval);
}

QFuture<void> uploadFirmware(_MyStatefulWidgetState& wizard,
                             const std::optional<QString>& devicePort,
                             std::chrono::milliseconds watchdogInterval) {
  auto* job = new FlashingJob(wizard, devicePort);  // owned by the wizard; deletes itself
  job->setWatchdogInterval(watchdogInterval);
  return job->start();
}

}  // namespace nemora
