// Why the system refused to start the uploader. On a school's or a
// company's PC, application control and antivirus software refuse programs
// started from the temporary folder, and the user must be told that the
// cause lies there, not in the cable. QProcess gives a failed start's reason
// only as the system's message; the code behind it is found again by
// comparing that message with the system's message for each code that tells
// a cause, which the same function of Qt's gives in the same language.
#pragma once

#include <QList>
#include <QString>
#include <utility>

#include "upload_job.h"

namespace nemora {

// The system's error codes that tell a cause, each with that cause: Win32
// codes on Windows, errno values elsewhere.
QList<std::pair<int, StartFailure>> startFailureCodes();

// The cause of a failed start whose message, as QProcess gives it, ends
// with the system's message for one of those codes; Other for any other.
StartFailure startFailureCause(const QString& processErrorString);

}  // namespace nemora
