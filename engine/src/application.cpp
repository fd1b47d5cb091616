#include "application.h"

#include <QApplication>
#include <thread>
#include <utility>
#include <vector>

#include "platform.h"

namespace tessel::internal {

namespace {

// Slow first uses that the first frame waits for, started on worker threads
// while the GUI thread loads and starts the application (see
// platform::warmUpJobs). Plain threads, joined: a QThread's wait() can return
// while its system thread is still unwinding.
std::vector<std::thread>& warmUps() {
  static auto* threads = new std::vector<std::thread>;  // outlives every static destructor
  return *threads;
}

void startWarmUps(const std::vector<void (*)()>& jobs) {
  for (void (*job)() : jobs) {
    warmUps().emplace_back([job] {
      platform::nameWorkerThread("tessel warm-up");
      job();
    });
  }
}

}  // namespace

void ensureApplication() {
  if (QCoreApplication::instance()) return;
  static int argc = 1;
  static char name[] = "tessel";
  static char* argv[] = {name, nullptr};
  startWarmUps(platform::warmUpJobsBeforeApplication());
  // Lives until the process ends; reachable through qApp.
  new QApplication(argc, argv);
  startWarmUps(platform::warmUpJobs());
}

void finishWarmUps() {
  for (std::thread& thread : std::exchange(warmUps(), {})) thread.join();
}

}  // namespace tessel::internal
