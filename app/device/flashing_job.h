// The flashing job: decrypts the staged payloads, runs the uploader against
// the device's port, follows its error stream and judges the outcome.
#pragma once

#include <QFuture>
#include <QObject>
#include <QProcess>
#include <QPromise>
#include <QString>
#include <QTimer>
#include <chrono>
#include <exception>
#include <memory>
#include <optional>

#include "flashing_command.h"
#include "step_controller.h"
#include "uploader_output_decoder.h"

namespace nemora {

class FlashingJob : public QObject {
  Q_OBJECT

 public:
  // A device that vanishes mid-write leaves the uploader spinning without a
  // word; this long a silence on its error stream ends the write.
  static constexpr std::chrono::milliseconds kWatchdogInterval = std::chrono::seconds(30);

  // The job belongs to the wizard, so that closing the wizard also stops a
  // running uploader.
  FlashingJob(_MyStatefulWidgetState& wizard, std::optional<QString> devicePort);
  ~FlashingJob() override;

  void setWatchdogInterval(std::chrono::milliseconds interval);

  // Runs the job once. The future completes when the job has ended, or with
  // the error that ended it. The job deletes itself afterwards.
  QFuture<void> start();

 private:
  enum class Stage { Created, Decrypting, Starting, Writing, Ended };

  void decrypted();
  void startUploader(const UploaderStart& how);
  void startFailed();
  void uploaderStarted();
  void readChunk();
  void appendText(const QString& text);
  void uploaderFinished(int exitCode, QProcess::ExitStatus exitStatus);
  void processError(QProcess::ProcessError error);
  void watchdogExpired();
  void stopUploader();
  void end();
  void fail(std::exception_ptr error);
  template <typename Action>
  void guarded(Action&& action);

  _MyStatefulWidgetState& wizard_;
  const std::optional<QString> devicePort_;
  Stage stage_ = Stage::Created;
  bool fallbackTried_ = false;
  bool timedOut_ = false;
  QPromise<void> promise_;
  std::unique_ptr<QProcess> process_;
  UploaderOutputDecoder decoder_;
  QTimer watchdog_;
  // One to five dots that animate the message line while "#" chunks arrive.
  QString dots_;
};

// The product's job, with the product's watchdog interval.
QFuture<void> uploadFirmware(_MyStatefulWidgetState& wizard,
                             const std::optional<QString>& devicePort);
QFuture<void> uploadFirmware(_MyStatefulWidgetState& wizard,
                             const std::optional<QString>& devicePort,
                             std::chrono::milliseconds watchdogInterval);

}  // namespace nemora
