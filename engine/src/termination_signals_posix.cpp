// Termination signals reach the event loop through a pipe: a signal handler
// may do next to nothing, and writing one byte is among what it may do.
#include <fcntl.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QSocketNotifier>
#include <cerrno>
#include <csignal>

#include "tessel/tessel_engine.h"

namespace {

// The pipe's write end, which the handler can only reach as a global. Both
// ends stay open until the process ends, as the application does.
int signalPipe = -1;

void forwardSignal(int) {
  const int saved = errno;
  const char byte = 1;
  // A full pipe already holds a pending signal.
  [[maybe_unused]] const ssize_t written = ::write(signalPipe, &byte, 1);
  errno = saved;
}

}  // namespace

extern "C" bool TesselEndEventLoopOnTerminationSignals(void) {
  QCoreApplication* application = QCoreApplication::instance();
  if (!application) return false;
  if (signalPipe >= 0) return true;
  int ends[2];
  if (::pipe2(ends, O_CLOEXEC | O_NONBLOCK) != 0) return false;
  signalPipe = ends[1];
  auto* notifier = new QSocketNotifier(ends[0], QSocketNotifier::Read, application);
  QObject::connect(notifier, &QSocketNotifier::activated, application, [readEnd = ends[0]] {
    char bytes[16];
    while (::read(readEnd, bytes, sizeof bytes) > 0) {
    }
    // Every running loop ends, a modal dialog's too, as at the last
    // window's close; the host then destroys its view controller.
    QCoreApplication::exit(0);
  });
  struct sigaction action {};
  action.sa_handler = forwardSignal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  for (const int signal : {SIGTERM, SIGINT, SIGHUP}) ::sigaction(signal, &action, nullptr);
  return true;
}
