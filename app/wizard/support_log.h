// The log as the log box's menu hands it out, for a support desk: a few
// "Key: value" lines that say which updater ran where and when, on which
// port, and what the user was told, then an empty line and the uploader's
// log as it came. The log alone can mislead: after a write that failed
// part-way avrdude still ends with "Thank you" and 0.
#pragma once

#include <QDateTime>
#include <QString>

#include "wizard_state.h"

namespace nemora {

// The lines before the log, each ended by "\n". now is the time to report,
// given to it so that the header can be checked.
QString supportLogHeader(const WizardState& state,
                         const QDateTime& now = QDateTime::currentDateTime());

// The header, an empty line, then state.uploadLog unchanged.
QString supportLog(const WizardState& state, const QDateTime& now = QDateTime::currentDateTime());

}  // namespace nemora
