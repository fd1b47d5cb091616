// The signals reach the event loop through a pipe: a signal handler may do
// next to nothing, and writing one byte is among what it may do.
#include <fcntl.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QSocketNotifier>
#include <cerrno>
#include <csignal>
#include <stdexcept>

#include "stop_signals.h"

namespace nemora::flash {

namespace {

// The pipe's write end, which the handler can only reach as a global.
int signalPipe = -1;

void forwardSignal(int number) {
  const int saved = errno;
  const char byte = static_cast<char>(number);
  // A full pipe already holds a pending request.
  [[maybe_unused]] const ssize_t written = ::write(signalPipe, &byte, 1);
  errno = saved;
}

QString signalName(int number) {
  switch (number) {
    case SIGINT:
      return QStringLiteral("SIGINT");
    case SIGTERM:
      return QStringLiteral("SIGTERM");
    default:
      break;
  }
  return QStringLiteral("SIGHUP");
}

}  // namespace

StopSignals::StopSignals() {
  int ends[2];
  if (::pipe2(ends, O_CLOEXEC | O_NONBLOCK) != 0) {
    throw std::runtime_error("no pipe for the termination signals");
  }
  signalPipe = ends[1];
  auto* notifier = new QSocketNotifier(ends[0], QSocketNotifier::Read, this);
  connect(notifier, &QSocketNotifier::activated, this, [this, readEnd = ends[0]] {
    char bytes[16];
    ssize_t count;
    while ((count = ::read(readEnd, bytes, sizeof bytes)) > 0) {
      for (ssize_t i = 0; i < count; ++i) arrived(signalName(bytes[i]));
    }
  });
  struct sigaction action {};
  action.sa_handler = forwardSignal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  for (const int number : {SIGINT, SIGTERM, SIGHUP}) ::sigaction(number, &action, nullptr);
  // A reader of the reports that goes away must not end the run with its
  // writes under way: the writes to the pipe fail instead.
  ::signal(SIGPIPE, SIG_IGN);
}

// The pipe stays open until the process ends, as the handlers may still run.
StopSignals::~StopSignals() = default;

void StopSignals::arrived(const QString& name) {
  if (!requested_.isEmpty()) return;
  requested_ = name;
  emit stopRequested(name);
}

void StopSignals::runEnded() {}

}  // namespace nemora::flash
