// The wizard's state object: it holds WizardState and runs the Next and Back
// actions.
#pragma once

#include <QFuture>
#include <QObject>
#include <functional>
#include <optional>

#include "wizard_state.h"

namespace nemora {

class _MyStatefulWidgetState;

// The work of the other parts that the Next action starts or runs. The
// product wires the real operations; tests replace them.
struct WizardOperations {
  // Stages the uploader and the payloads; started and not awaited.
  std::function<QFuture<void>()> moveFiles;
  // True when the firmware version is not supported.
  std::function<bool()> checkFirmwareVersion;
  // Opens the unsupported-version dialog; not awaited.
  std::function<void()> openUnsupportedVersionDialog;
  // Lists the ports into portsBefore, in one state update.
  std::function<void(_MyStatefulWidgetState&)> recordPortsBefore;
  // Lists the ports into portsAfter and finds devicePort.
  std::function<void(_MyStatefulWidgetState&)> detectDevicePort;
  // Writes the firmware; started and not awaited.
  std::function<QFuture<void>(_MyStatefulWidgetState&, const std::optional<QString>& devicePort)>
      uploadFirmware;
};

class _MyStatefulWidgetState : public QObject {
  Q_OBJECT

 public:
  explicit _MyStatefulWidgetState(WizardOperations operations, QObject* parent = nullptr);

  const WizardState& state() const { return state_; }

  // Applies the change at once and requests one redraw, which happens after
  // the current action returns.
  void setState(const std::function<void(WizardState&)>& change);

  void onNextPressed();
  void onBackPressed();
  // The step bar's titles cannot be tapped to change the step.
  void onStepTapped(int step) { Q_UNUSED(step); }
  void onDetailsSwitched(bool on);

  QFuture<void> moveFiles();
  QFuture<void> uploadFirmware(const std::optional<QString>& devicePort);

 signals:
  void redrawRequested();

 private:
  void nextAction();
  void requestRedraw();
  void jobFailed(std::exception_ptr error);

  WizardOperations operations_;
  WizardState state_;
  bool redrawPending_ = false;
};

}  // namespace nemora
