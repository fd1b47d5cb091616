/*
 * Builds the text for a failed save: one overload collects the file's error and the system's
 * setting, the other combines them from its arguments alone and so can be tried without a real
 * failure.
 */
#include "save_failure.h"

#include <QFileDevice>

#include "wizard_texts.h"

namespace nemora {

QString saveFailureReason(const QFileDevice& file) {
  const bool lackedAccess = saveLackedAccess(file);
  // Only asked when it can matter.
  return saveFailureReason(file.errorString(), lackedAccess,
                           lackedAccess && controlledFolderAccessOn());
}

QString saveFailureReason(const QString& systemReason, bool lackedAccess,
                          bool controlledFolderAccessOn) {
  if (!lackedAccess || !controlledFolderAccessOn) return systemReason;
  return systemReason + u'\n' + texts::kControlledFolderAccessHint;
}

}  // namespace nemora
