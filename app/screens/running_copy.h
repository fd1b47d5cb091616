// Bringing the copy of the updater that already runs to the front, for a
// second copy that the user started. The copies meet by their working
// directory, as their lock does.
#pragma once

#include <QString>

class QWidget;

namespace nemora {

// Lets later copies bring window's top-level window to the front; the
// arrangement lasts as long as window.
void answerLaterCopies(QWidget& window, const QString& workingDirectory);

// Brings the window of the copy whose process is pid to the front, where the
// system allows; gives up quietly where it does not.
void bringRunningCopyForward(qint64 pid, const QString& workingDirectory);

}  // namespace nemora
