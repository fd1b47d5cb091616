#include "write_step_texts.h"

#include "wizard_texts.h"

namespace nemora {

bool writeShowsFailureView(const WizardState& state) {
  // The uploader exits with 1 after a read-back that found other bytes; that
  // failure has a message of its own, which the fixed view would hide.
  const bool mismatch = state.verification == Verification::Mismatch;
  return (state.uploadReturnCode && *state.uploadReturnCode != 0 && !mismatch) ||
         state.uploadHadNoPort;
}

WriteStepTexts writeStepTexts(const WizardState& state) {
  if (writeShowsFailureView(state)) return {texts::kWriteFailedHeader, texts::kWriteFailedMessage};
  return {state.writeHeaderText, state.writeMessage};
}

}  // namespace nemora
