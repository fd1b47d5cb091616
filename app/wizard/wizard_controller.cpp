#include "wizard_controller.h"

#include <QTimer>
#include <algorithm>

#include "diagnostics.h"
#include "port_detection.h"
#include "port_open_failure.h"
#include "private_directory.h"
#include "wizard_texts.h"
#include "write_progress.h"
#include "write_step_texts.h"

namespace nemora {

namespace {

// The write step's texts and buttons for a finished upload. The success
// texts are already in place: a failure overwrites them.
void applyOutcome(UploadOutcome outcome, WizardState& state) {
  const auto fail = [&state](const QString& message) {
    state.writeHeaderText = texts::kWriteFailureHeader;
    state.writeMessage = message;
    state.backEnabled = true;
  };
  switch (outcome) {
    case UploadOutcome::ExitedWithError:
      // The write step shows its fixed failure view instead of the texts.
      state.backEnabled = true;
      break;
    case UploadOutcome::ConnectionLost:
      fail(texts::kConnectionLostMessage);
      break;
    case UploadOutcome::OldUploader:
      fail(texts::kOldUploaderMessage);
      break;
    case UploadOutcome::NotResponding:
      fail(texts::kNotRespondingMessage);
      break;
    case UploadOutcome::ErrorInLog:
      // The user must neither be shown success nor be left without a way on.
      fail(texts::kErrorInLogMessage);
      break;
    case UploadOutcome::VerifyMismatch:
      fail(texts::kVerifyMismatchMessage);
      break;
    case UploadOutcome::Succeeded:
      state.nextEnabled = true;
      break;
    case UploadOutcome::NoPort:
    case UploadOutcome::NotStarted:
      break;
  }
}

// The log's line for an uploader that the job stopped, which names the
// device's port when that went.
QString stoppedUploaderLine(UploaderStop why, const QString& port) {
  switch (why) {
    case UploaderStop::Silent:
      break;
    case UploaderStop::NeverBeganWriting:
      return texts::kDeviceNeverAnsweredLog;
    case UploaderStop::PortGone:
      return texts::portGoneLog(port);
  }
  return texts::kUploaderSilentLog;
}

// The job failure's message, with a line that names the working folder
// when that exists but is refused.
QString jobFailureMessage(const std::exception_ptr& error) {
  try {
    if (error) std::rethrow_exception(error);
  } catch (const UnsafeDirectoryError& refusal) {
    using Reason = UnsafeDirectoryError::Reason;
    const QString reason = [&refusal] {
      switch (refusal.reason()) {
        case Reason::SymbolicLink:
          return texts::kRefusedSymbolicLink;
        case Reason::NotADirectory:
          return texts::kRefusedNotAFolder;
        case Reason::OtherOwner:
          return texts::kRefusedOtherOwner;
        case Reason::NoAccessRights:
          return texts::kRefusedNoAccessRights;
        case Reason::WritableByOthers:
          break;
      }
      return texts::kRefusedWritableByOthers;
    }();
    return texts::kJobFailedMessage + u'\n' + texts::workingFolderRefused(refusal.path(), reason);
  } catch (...) {
    // Any other error keeps the fixed text alone.
  }
  return texts::kJobFailedMessage;
}

}  // namespace

WizardController::WizardController(std::unique_ptr<WizardWork> work, UploaderLayout layout,
                                   QObject* parent)
    : QObject(parent),
      work_(std::move(work)),
      layout_(std::move(layout)),
      portWatch_([this] { return work_->listPortNames(); }) {
  connect(&portWatch_, &PortWatch::gone, this, &WizardController::devicePortGone);
}

// A running job takes its uploader with it; it goes before the work it came
// from.
WizardController::~WizardController() { delete job_.data(); }

void WizardController::setState(const std::function<void(WizardState&)>& change) {
  try {
    change(state_);
  } catch (...) {
    // What the change did before it failed stays, and must be drawn.
    requestRedraw();
    throw;
  }
  requestRedraw();
}

void WizardController::requestRedraw() {
  if (redrawPending_) return;
  redrawPending_ = true;
  QTimer::singleShot(0, this, [this] {
    redrawPending_ = false;
    emit redrawRequested();
  });
}

bool WizardController::detectionFoundDevice() const {
  return portCountShowsDevice(state_.portsBefore, state_.portsAfter);
}

bool WizardController::uploaderExitedWithError() const {
  return state_.uploadReturnCode && *state_.uploadReturnCode != 0;
}

bool WizardController::writeShowsFailureView() const {
  return nemora::writeShowsFailureView(state_);
}

void WizardController::onNextPressed() {
  debugLine(QStringLiteral("Continue button clicked. State:%1").arg(stepIndex(state_.currentStep)));
  try {
    nextAction();
  } catch (const std::exception& error) {
    // Serial errors end the action here: the step does not advance, and
    // pressing Next again repeats the whole action.
    reportUnhandledError(QStringLiteral("the Next action"), error);
    return;
  }
  if (state_.currentStep != Step::Done) {
    setState([](WizardState& s) { s.currentStep = stepAt(stepIndex(s.currentStep) + 1); });
  }
}

void WizardController::nextAction() {
  switch (state_.currentStep) {
    case Step::Introduction:
      startStaging();
      if (!work_->isFirmwareVersionSupported()) emit unsupportedFirmwareVersion();
      setState([](WizardState& s) { s.progressRatio = 0.2; });
      break;
    case Step::Preparation:
      recordPortsBefore();
      break;
    case Step::Connection:
      detectDevicePort();
      break;
    case Step::Detection:
      setState([](WizardState& s) {
        s.uploadLog.clear();
        s.uploadReturnCode.reset();
        s.portAccessDenied = false;
        s.portBusy = false;
        s.portSettingsRefused = false;
        s.uploaderBlocked = false;
        s.uploadHadNoPort = false;
        s.verification.reset();
        s.silentSeconds.reset();
        s.writeHeaderText = texts::kWriting;
        s.nextEnabled = false;
        s.backEnabled = false;
      });
      startUpload();
      break;
    case Step::Writing:
    case Step::Done:
      break;
  }
}

void WizardController::startStaging() {
  staged_.clear();
  const int pass = ++stagingPass_;
  work_->copyAssetsToWorkingDirectory(layout_)
      .then(this,
            [this, pass](const StagingRecord& record) {
              if (pass == stagingPass_) staged_ = record;
            })
      .onFailed(this,
                [] { reportUnhandledError(QStringLiteral("staging"), std::current_exception()); });
}

void WizardController::recordPortsBefore() {
  // A listing that fails leaves the old list, but the ring has moved on.
  setState([this](WizardState& s) {
    s.progressRatio = 0.3;
    s.portsBefore = work_->listPortNames();
    // The connection step, where the cable goes into the device, comes
    // next: it tells a user who may not use the port before they plug in.
    s.missingSerialPortGroup = work_->missingSerialPortGroup();
  });
  usbDevicesBefore_ = work_->listUsbDevices();
}

void WizardController::detectDevicePort() {
  setState([this](WizardState& s) {
    s.progressRatio = 0.4;
    s.portsAfter = work_->listPortNames();
  });
  const std::optional<QStringList> names = newPortNames(state_.portsBefore, state_.portsAfter);
  const std::optional<UsbDeviceList> usbDevices = work_->listUsbDevices();
  const NoPortCause cause = addedPortNames(state_.portsBefore, state_.portsAfter).isEmpty()
                                ? explainNoNewPort(usbDevices)
                                : NoPortCause::Unknown;
  if (!names) {
    setState([cause](WizardState& s) {
      s.nextEnabled = false;
      s.noPortCause = cause;
    });
    return;
  }
  setState([](WizardState& s) { s.noPortCause = NoPortCause::Unknown; });
  // Each new name is taken and probed in turn, so the last one stays.
  for (const QString& name : *names) {
    setState([&name](WizardState& s) { s.devicePort = name; });
    work_->probePort(name);
  }
  debugLine(QStringLiteral("Find device ") + state_.devicePort.value_or(QStringLiteral("null")));
}

NoPortCause WizardController::explainNoNewPort(const std::optional<UsbDeviceList>& after) const {
  const NoPortCause cause = noPortCause(usbDevicesBefore_, after);
  if (cause == NoPortCause::DeviceWithoutDriver) {
    QStringList arrived;
    for (const UsbDevice& device : arrivedUsbDevices(*usbDevicesBefore_, *after)) {
      if (!hasWorkingDriver(device)) {
        arrived << QStringLiteral("%1 (problem %2, service \"%3\")")
                       .arg(device.instanceId)
                       .arg(device.problemCode)
                       .arg(device.service);
      }
    }
    debugLine(QStringLiteral("No new port; USB devices arrived without a working driver: ") +
              arrived.join(QStringLiteral(", ")));
  } else if (cause == NoPortCause::NoUsbDevice) {
    debugLine(QStringLiteral("No new port, and no USB device arrived"));
  }
  return cause;
}

void WizardController::startUpload() {
  std::unique_ptr<UploadJob> job = work_->makeUploadJob(layout_, state_.devicePort, staged_);
  job->setParent(this);
  job_ = job.release();
  dots_ = QStringLiteral(".");
  connect(job_, &UploadJob::logAppended, this, &WizardController::uploadLogAppended);
  connect(job_, &UploadJob::progressed, this, &WizardController::uploadProgressed);
  connect(job_, &UploadJob::silentFor, this, &WizardController::uploaderSilentFor);
  connect(job_, &UploadJob::startFailed, this, [this](const UploaderStartFailure& failure) {
    uploadLogAppended(texts::uploaderStartFailedLog(failure.program, failure.message));
  });
  connect(job_, &UploadJob::startedInstead, this, [this](const QString& program) {
    uploadLogAppended(texts::uploaderStartedInsteadLog(program));
  });
  connect(job_, &UploadJob::finished, this, &WizardController::uploadFinished);
  connect(job_, &UploadJob::failed, this, &WizardController::uploadFailed);
  emit writingChanged(true);
  job_->start();
  // The uploader goes on without a word when the device goes away; the list
  // of ports tells at once.
  if (job_ && state_.devicePort) portWatch_.watch(*state_.devicePort);
}

void WizardController::uploadLogAppended(const QString& text) {
  setState([&text](WizardState& s) {
    s.uploadLog += text;
    s.silentSeconds.reset();
  });
}

void WizardController::uploadProgressed(UploadProgress progress) {
  switch (progress) {
    case UploadProgress::Writing:
      setState([](WizardState& s) {
        s.progressRatio = progressedRatio(s.progressRatio, UploadProgress::Writing);
      });
      break;
    case UploadProgress::Mark:
    case UploadProgress::VerifyMark: {
      dots_ += u'.';
      if (dots_.size() > 5) dots_ = QStringLiteral(".");
      const QString& words =
          progress == UploadProgress::Mark ? texts::kWritingMarks : texts::kVerifyingMarks;
      setState([this, progress, &words](WizardState& s) {
        s.progressRatio = progressedRatio(s.progressRatio, progress);
        s.writeMessage = words + dots_;
      });
      break;
    }
    case UploadProgress::Verifying:
      // The write's run has ended with 0, and its log is closed as every
      // run's is; the read-back's follows.
      dots_ = QStringLiteral(".");
      setState([this](WizardState& s) {
        s.progressRatio = progressedRatio(s.progressRatio, UploadProgress::Verifying);
        s.uploadLog += texts::kReturnCodeLine + QString::number(0);
        s.writeMessage = texts::kVerifyingMarks + dots_;
      });
      break;
  }
}

void WizardController::uploaderSilentFor(int seconds) {
  setState([seconds](WizardState& s) { s.silentSeconds = seconds; });
}

void WizardController::devicePortGone() {
  if (job_) job_->deviceGone();
}

void WizardController::uploadFinished(const UploadResult& result) {
  switch (result.outcome) {
    case UploadOutcome::NoPort:
      // Nothing was written, so the step must neither claim a running write
      // nor leave the user without a way back.
      setState([](WizardState& s) {
        s.uploadLog = texts::kNoPortLog;
        s.uploadHadNoPort = true;
        s.verification = Verification::NotRun;
        s.backEnabled = true;
      });
      break;
    case UploadOutcome::NotStarted: {
      const bool blocked = std::any_of(result.startFailures.cbegin(), result.startFailures.cend(),
                                       isSecurityRefusal);
      setState([&result, blocked](WizardState& s) {
        s.writeHeaderText = texts::kErrorHeader;
        s.writeMessage = texts::kNoUploaderMessage;
        s.uploaderBlocked = blocked;
        s.verification = result.verification;
        s.backEnabled = true;
      });
      break;
    }
    default: {
      // Only the fixed failure view, which a failed exit shows, says why the
      // port could not be opened.
      const bool failedExit = result.outcome == UploadOutcome::ExitedWithError;
      const bool accessDenied = failedExit && work_->logShowsPortAccessDenied(state_.uploadLog);
      const bool busy = failedExit && work_->logShowsPortBusy(state_.uploadLog);
      const bool settingsRefused = failedExit && logShowsPortSettingsRefused(state_.uploadLog);
      // The device's node is there now, and its group is the one to name,
      // even where no group could be told before it was plugged in.
      const std::optional<QString> group =
          accessDenied ? work_->missingSerialPortGroup() : state_.missingSerialPortGroup;
      const QString stopLine =
          result.stoppedBecause
              ? stoppedUploaderLine(*result.stoppedBecause, state_.devicePort.value_or(QString()))
              : QString();
      setState([&result, accessDenied, busy, settingsRefused, &group, &stopLine](WizardState& s) {
        s.uploadReturnCode = result.exitCode;
        s.verification = result.verification;
        s.portAccessDenied = accessDenied;
        s.missingSerialPortGroup = group;
        s.portBusy = busy;
        s.portSettingsRefused = settingsRefused;
        s.uploadLog += stopLine;
        // An uploader that was stopped has no code of its own, and none is
        // made up for it.
        if (result.exitCode) {
          s.uploadLog += texts::kReturnCodeLine + QString::number(*result.exitCode);
        }
        s.writeHeaderText = texts::kWriteDone;
        s.writeMessage = texts::kWriteDoneMessage;
        applyOutcome(result.outcome, s);
      });
      if (result.outcome == UploadOutcome::Succeeded) {
        debugLine(QStringLiteral("Upload firmware. Done."));
      }
      break;
    }
  }
  endUpload();
}

void WizardController::uploadFailed(std::exception_ptr error) {
  reportUnhandledError(QStringLiteral("the flashing job"), error);
  const QString message = jobFailureMessage(error);
  setState([&message](WizardState& s) {
    s.writeHeaderText = texts::kErrorHeader;
    s.writeMessage = message;
    s.verification = Verification::NotRun;
    s.backEnabled = true;
  });
  endUpload();
}

void WizardController::endUpload() {
  portWatch_.stop();
  const bool wasWriting = job_ != nullptr;
  if (job_) job_->deleteLater();
  job_ = nullptr;
  setState([](WizardState& s) { s.silentSeconds.reset(); });
  if (wasWriting) emit writingChanged(false);
}

void WizardController::abandonWrite() {
  portWatch_.stop();
  if (!job_) return;
  // A job that goes away stops its uploader and waits for it to end.
  delete job_.data();
  emit writingChanged(false);
}

void WizardController::onBackPressed() {
  if (state_.currentStep == Step::Introduction) return;
  setState([](WizardState& s) {
    s.currentStep = Step::Introduction;
    s.progressRatio = 0.1;
    s.writeMessage.clear();
    s.nextEnabled = true;
  });
}

void WizardController::onDetailsSwitched(bool on) {
  setState([on](WizardState& s) { s.showDetails = on; });
}

}  // namespace nemora
