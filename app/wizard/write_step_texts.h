// What the write step shows as its header and the message under it, told
// from the state alone: the screen draws these, and the log that the user
// sends quotes them, so that both say the same.
#pragma once

#include <QString>

#include "wizard_state.h"

namespace nemora {

// Whether the write step shows its fixed failure view: the uploader has
// exited with an error other than a read-back that found other bytes, or
// there was no port to write to.
bool writeShowsFailureView(const WizardState& state);

struct WriteStepTexts {
  QString header;
  QString message;
};

WriteStepTexts writeStepTexts(const WizardState& state);

}  // namespace nemora
