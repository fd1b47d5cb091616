#include "session_end_guard.h"

#include <QObject>
#include <QPointer>

#include "diagnostics.h"
#include "exit_routine.h"
#include "tessel/app.h"
#include "wizard_controller.h"
#include "wizard_texts.h"

namespace nemora {

void guardSessionEnd(WizardController& controller) {
  QObject::connect(&controller, &WizardController::writingChanged, &controller, [](bool writing) {
    const QString reason = writing ? texts::kSessionEndDuringWrite : QString();
    if (!tessel::setSessionEndBlocked(reason) && writing) {
      debugLine(QStringLiteral("The system did not take the reason to hold the session's end: ") +
                reason);
    }
  });
  tessel::setSessionEndAction([guarded = QPointer<WizardController>(&controller)] {
    // The uploader is stopped and waited for, and the plain files go with
    // the write; then the lock, so that the next copy finds nothing to
    // clean up.
    if (guarded) guarded->abandonWrite();
    releaseRunLock();
    debugLine(QStringLiteral("The session ends: the write was stopped and its files removed."));
  });
}

}  // namespace nemora
