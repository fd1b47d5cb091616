// The uploader never outlives the updater. Left running, it would keep the
// device's port open, and a device that has vanished makes it spin forever.
#pragma once

#include <QString>
#include <functional>

class QProcess;

namespace nemora {

// Makes the system end the uploader that process is about to start when
// the updater ends, in whatever way it ends. Call it before start().
// refused runs, with the system's reason, when the uploader could not be
// tied (Windows): it has then been ended before it ran, and its start counts
// as failed. It runs inside start(), before the started signal.
void tieToUpdater(QProcess& process, std::function<void(const QString& reason)> refused);

}  // namespace nemora
