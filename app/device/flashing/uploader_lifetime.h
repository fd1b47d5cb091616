// The uploader never outlives the updater. Left running, it would keep the
// device's port open, and a device that has vanished makes it spin forever.
#pragma once

class QProcess;

namespace nemora {

// Makes the system end the uploader that process is about to start when
// the updater ends, in whatever way it ends. Call it before start().
void tieToUpdater(QProcess& process);

}  // namespace nemora
