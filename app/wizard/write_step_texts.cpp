/*
 * Chooses the write step's two texts: the failure view's fixed pair overrides the state's own
 * texts, which otherwise pass through unchanged.
 */
#include "write_step_texts.h"

#include "wizard_texts.h"

namespace nemora {

bool writeShowsFailureView(const WizardState& state) {
  return (state.uploadReturnCode && *state.uploadReturnCode != 0) || state.uploadHadNoPort;
}

WriteStepTexts writeStepTexts(const WizardState& state) {
  if (writeShowsFailureView(state)) return {texts::kWriteFailedHeader, texts::kWriteFailedMessage};
  return {state.writeHeaderText, state.writeMessage};
}

}  // namespace nemora
