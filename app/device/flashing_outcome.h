// What a finished upload means, judged from its return code and its log.
#pragma once

#include <QString>

#include "wizard_state.h"

namespace nemora {

enum class FlashingOutcome {
  Failed,          // non-zero return code: the write step shows its fixed failure view
  ConnectionLost,  // "Device not configured"
  OldUploader,     // the uploader does not speak the bootloader's protocol
  NotResponding,   // "programmer is not responding"
  Succeeded,
  ErrorInLog,  // return code 0, but the log reports an error
};

// The first matching rule wins; the phrases are case-sensitive.
FlashingOutcome classifyUpload(const QString& returnCode, const QString& log);

// Sets the write step's texts and buttons for the outcome. The success texts
// must already be in place: a failed upload overwrites them, a successful one
// keeps them.
void applyOutcome(FlashingOutcome outcome, WizardState& state);

}  // namespace nemora
