// The wizard's controller: it holds WizardState, runs the Next and Back
// actions, and is the only place that changes the state. The work it starts
// (staging, the version gate, the port listing, the write) returns results,
// and the controller turns them into state.
#pragma once

#include <QObject>
#include <QPointer>
#include <chrono>
#include <exception>
#include <functional>
#include <memory>

#include "port_watch.h"
#include "staging_record.h"
#include "upload_job.h"
#include "uploader_layout.h"
#include "wizard_state.h"
#include "wizard_work.h"

namespace nemora {

class WizardController : public QObject {
  Q_OBJECT

 public:
  // layout is where this run's files lie; it is built once per run.
  WizardController(std::unique_ptr<WizardWork> work, UploaderLayout layout,
                   QObject* parent = nullptr);
  ~WizardController() override;

  const WizardState& state() const { return state_; }
  const UploaderLayout& layout() const { return layout_; }

  // How often the ports are listed during a write, to tell when the
  // device's port has gone; PortWatch::kPollInterval unless a test says.
  void setPortPollInterval(std::chrono::milliseconds interval) {
    portWatch_.setPollInterval(interval);
  }

  // Applies the change at once and requests one redraw, which happens after
  // the current action returns.
  void setState(const std::function<void(WizardState&)>& change);

  // Whether the detection step shows its device-found variant.
  bool detectionFoundDevice() const;
  // Whether the uploader has exited with a code other than 0.
  bool uploaderExitedWithError() const;
  // Whether the write step shows its fixed failure view: the uploader has
  // exited with an error other than a read-back's mismatch, or there was no
  // port to write to.
  bool writeShowsFailureView() const;
  // Whether a write is under way: its job has not ended yet.
  bool isWriting() const { return job_ != nullptr; }

  void onNextPressed();
  void onBackPressed();
  // The step bar's titles cannot be tapped to change the step.
  void onStepTapped(int step) { Q_UNUSED(step); }
  void onDetailsSwitched(bool on);
  // Stops a write under way and waits until its uploader has ended; the
  // program is about to close.
  void abandonWrite();

 signals:
  void redrawRequested();
  // A write has begun (true) or ended, however it ended (false).
  void writingChanged(bool writing);
  // The firmware's version is not supported; the view opens its dialog,
  // whose only way out ends the program.
  void unsupportedFirmwareVersion();

 private:
  void nextAction();
  void requestRedraw();
  void startStaging();
  void recordPortsBefore();
  void detectDevicePort();
  // What the USB devices listed with the ports after, against those listed
  // before, tell of a detection that found no new port.
  NoPortCause explainNoNewPort(const std::optional<UsbDeviceList>& after) const;
  void startUpload();
  void uploadLogAppended(const QString& text);
  void uploadProgressed(UploadProgress progress);
  void uploaderSilentFor(int seconds);
  void devicePortGone();
  void uploadFinished(const UploadResult& result);
  void uploadFailed(std::exception_ptr error);
  void endUpload();

  std::unique_ptr<WizardWork> work_;
  const UploaderLayout layout_;
  WizardState state_;
  bool redrawPending_ = false;
  QPointer<UploadJob> job_;
  // Watches the device's port while a write runs.
  PortWatch portWatch_;
  // What the current pass's staging wrote, once it has completed; a later
  // pass's staging makes an earlier one's result stale.
  StagingRecord staged_;
  int stagingPass_ = 0;
  // The USB devices present when the ports were listed before the cable
  // went into the device; none when that list could not be taken.
  std::optional<UsbDeviceList> usbDevicesBefore_;
  // One to five dots that animate the message line while marks arrive.
  QString dots_;
};

}  // namespace nemora
