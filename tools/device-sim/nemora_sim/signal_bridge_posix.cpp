// Signals are the scripts' control path on POSIX; the simulated device has no Win32 side.
#include <fcntl.h>
#include <signal.h>
#include <string.h>
#include <unistd.h>

#include <cerrno>
#include <stdexcept>
#include <string>

#include "signal_bridge.h"

namespace {

constexpr int kSignals[] = {SIGTERM, SIGINT, SIGUSR1, SIGUSR2};

// A signal handler may only write(); the event loop picks the number up from the pipe.
volatile sig_atomic_t gWriteFd = -1;

void onSignal(int number) {
  const int saved = errno;
  const char byte = char(number);
  if (gWriteFd >= 0 && ::write(gWriteFd, &byte, 1) < 0) {
    // A full pipe already holds a wake-up for the event loop.
  }
  errno = saved;
}

}  // namespace

SignalBridge::SignalBridge(QObject* parent) : QObject(parent) {
  int ends[2];
  if (::pipe2(ends, O_CLOEXEC | O_NONBLOCK) != 0)
    throw std::runtime_error(std::string("signal pipe: ") + strerror(errno));
  readEnd_.reset(ends[0]);
  writeEnd_.reset(ends[1]);
  gWriteFd = writeEnd_.get();
  notifier_ = std::make_unique<QSocketNotifier>(readEnd_.get(), QSocketNotifier::Read);
  connect(notifier_.get(), &QSocketNotifier::activated, this, &SignalBridge::drain);

  struct sigaction action {};
  action.sa_handler = onSignal;
  action.sa_flags = SA_RESTART;
  sigemptyset(&action.sa_mask);
  for (int number : kSignals) sigaction(number, &action, nullptr);
}

SignalBridge::~SignalBridge() {
  struct sigaction action {};
  action.sa_handler = SIG_DFL;
  for (int number : kSignals) sigaction(number, &action, nullptr);
  gWriteFd = -1;
}

void SignalBridge::drain() {
  char numbers[64];
  ssize_t n;
  while ((n = ::read(readEnd_.get(), numbers, sizeof numbers)) > 0) {
    for (ssize_t i = 0; i < n; ++i) {
      switch (numbers[i]) {
        case SIGUSR1:
          emit plugRequested();
          break;
        case SIGUSR2:
          emit unplugRequested();
          break;
        default:
          emit terminateRequested();
          break;
      }
    }
  }
}
