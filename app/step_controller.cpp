#include "step_controller.h"

#include <QTimer>

#include "diagnostics.h"
#include "process_values.h"

namespace nemora {

_MyStatefulWidgetState::_MyStatefulWidgetState(WizardOperations operations, QObject* parent)
    : QObject(parent), operations_(std::move(operations)) {}

void _MyStatefulWidgetState::setState(const std::function<void(WizardState&)>& change) {
  try {
    change(state_);
  } catch (...) {
    // What the change did before it failed stays, and must be drawn.
    requestRedraw();
    throw;
  }
  requestRedraw();
}

void _MyStatefulWidgetState::requestRedraw() {
  if (redrawPending_) return;
  redrawPending_ = true;
  QTimer::singleShot(0, this, [this] {
    redrawPending_ = false;
    emit redrawRequested();
  });
}

void _MyStatefulWidgetState::onNextPressed() {
  debugLine(QStringLiteral("Continue button clicked. State:%1").arg(state_.currentStep));
  try {
    nextAction();
  } catch (const std::exception& error) {
    // Serial errors end the action here: the step does not advance, and
    // pressing Next again repeats the whole action.
    reportUnhandledError(QStringLiteral("the Next action"), error);
    return;
  }
  if (state_.currentStep < 5) {
    setState([](WizardState& s) { s.currentStep += 1; });
  }
}

void _MyStatefulWidgetState::nextAction() {
  switch (state_.currentStep) {
    case 0: {
      moveFiles().onFailed(
          this, [] { reportUnhandledError(QStringLiteral("staging"), std::current_exception()); });
      if (operations_.checkFirmwareVersion()) {
        operations_.openUnsupportedVersionDialog();
      }
      setState([](WizardState& s) { s.progressRatio = 0.2; });
      break;
    }
    case 1:
      operations_.recordPortsBefore(*this);
      break;
    case 2:
      operations_.detectDevicePort(*this);
      break;
    case 3: {
      auto& values = processValues();
      values.uploadLog.clear();
      values.uploadReturnCode.clear();
      setState([](WizardState& s) {
        s.writeHeaderText = QStringLiteral("書き込み中");
        s.nextEnabled = false;
        s.backEnabled = false;
      });
      uploadFirmware(state_.devicePort).onFailed(this, [this] {
        jobFailed(std::current_exception());
      });
      break;
    }
    default:
      break;
  }
}

void _MyStatefulWidgetState::jobFailed(std::exception_ptr error) {
  reportUnhandledError(QStringLiteral("the flashing job"), error);
  setState([](WizardState& s) {
    s.writeHeaderText = QStringLiteral("エラーが発生しました");
    s.writeMessage = QStringLiteral("戻るを押下しはじめからやり直してください。");
    s.backEnabled = true;
  });
}

void _MyStatefulWidgetState::onBackPressed() {
  if (state_.currentStep <= 0) return;
  setState([](WizardState& s) {
    s.currentStep = 0;
    s.progressRatio = 0.1;
    s.writeMessage.clear();
    s.nextEnabled = true;
  });
}

void _MyStatefulWidgetState::onDetailsSwitched(bool on) {
  setState([on](WizardState& s) { s.showDetails = on; });
}

QFuture<void> _MyStatefulWidgetState::moveFiles() { return operations_.moveFiles(); }

QFuture<void> _MyStatefulWidgetState::uploadFirmware(const std::optional<QString>& devicePort) {
  return operations_.uploadFirmware(*this, devicePort);
}

}  // namespace nemora
