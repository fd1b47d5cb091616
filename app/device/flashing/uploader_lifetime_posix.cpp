#include <sys/prctl.h>
#include <unistd.h>

#include <QProcess>
#include <csignal>

#include "uploader_lifetime.h"

namespace nemora {

// Linux: the child asks for SIGKILL when its parent dies, which holds even
// when the updater itself is killed with SIGKILL. The signal follows the
// death of the thread that started the child; that is the GUI thread, which
// lives as long as the process. Nothing can refuse the tie here.
void tieToUpdater(QProcess& process, std::function<void(const QString& reason)>) {
  const pid_t updater = ::getpid();
  process.setChildProcessModifier([updater] {
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    // An updater that died before the request would never send the signal.
    if (::getppid() != updater) ::_exit(127);
  });
}

}  // namespace nemora
