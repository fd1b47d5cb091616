// What the user is told when the log could not be saved: the system's
// reason, and on Windows, when the save lacked access while Windows
// Security's Controlled Folder Access is on, that this protection may have
// stopped it. It guards Documents, where the save dialog opens, against
// programs that it does not know, and the system's own reason ("Access is
// denied.") does not say so.
#pragma once

#include <QString>

class QFileDevice;

namespace nemora {

// The text under the save failure's title.
QString saveFailureReason(const QFileDevice& file);

// The same from its parts, for the rule alone.
QString saveFailureReason(const QString& systemReason, bool lackedAccess,
                          bool controlledFolderAccessOn);

// Whether the save failed because it lacked access to the file or its folder.
bool saveLackedAccess(const QFileDevice& file);

// Whether Controlled Folder Access blocks programs now; false where the
// system has no such thing.
bool controlledFolderAccessOn();

}  // namespace nemora
