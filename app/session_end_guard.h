// The end of the desktop session during a write. Windows would end the
// updater and its uploader in the middle of the write, and leave the Nemora01
// without a firmware that runs: while a write runs, the session's end is
// held with the reason shown to the user. When it ends all the same (the
// user insists, or the system must), the write is stopped and what it leaves
// behind is removed before the process goes.
#pragma once

namespace nemora {

class WizardController;

// For the run of this controller, which must outlive the engine's session.
void guardSessionEnd(WizardController& controller);

}  // namespace nemora
