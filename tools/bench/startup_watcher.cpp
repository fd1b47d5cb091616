// Times a program from its start to the first top-level window it maps on
// the X display, then ends it. Prints the time in seconds on standard output;
// the program's own output goes to standard error.
//
//   startup_watcher [--timeout SECONDS] PROGRAM [ARGUMENT...]
#include <chrono>
#include <cstdio>
#include <cstring>
#include <exception>
#include <stdexcept>
#include <string>
#include <vector>

#include "child_process.h"
#include "map_watch.h"

namespace {

struct Options {
  std::chrono::duration<double> timeout{30.0};
  std::vector<std::string> command;
};

Options parse(int argc, char** argv) {
  Options options;
  int i = 1;
  if (i + 1 < argc && std::strcmp(argv[i], "--timeout") == 0) {
    options.timeout = std::chrono::duration<double>(std::stod(argv[i + 1]));
    i += 2;
  }
  if (i < argc && std::strcmp(argv[i], "--") == 0) ++i;
  for (; i < argc; ++i) options.command.emplace_back(argv[i]);
  if (options.command.empty()) {
    throw std::invalid_argument("usage: startup_watcher [--timeout SECONDS] PROGRAM [ARGUMENT...]");
  }
  return options;
}

double measure(const Options& options) {
  MapWatch watch;
  const auto start = MapWatch::Clock::now();
  const auto deadline =
      start + std::chrono::duration_cast<MapWatch::Clock::duration>(options.timeout);
  ChildProcess child(options.command);
  const auto mapped =
      watch.waitForMap(child.pid(), deadline, [&child] { return !child.endedHow().has_value(); });
  if (!mapped) {
    if (const auto ending = child.endedHow()) {
      throw std::runtime_error(options.command[0] + " ended (" + *ending +
                               ") before it showed a window");
    }
    char seconds[32];
    std::snprintf(seconds, sizeof seconds, "%g", options.timeout.count());
    throw std::runtime_error(options.command[0] + " showed no window within " + seconds + " s");
  }
  return std::chrono::duration<double>(*mapped - start).count();
}

}  // namespace

int main(int argc, char** argv) {
  try {
    std::printf("%.6f\n", measure(parse(argc, argv)));
    return 0;
  } catch (const std::exception& error) {
    std::fprintf(stderr, "startup_watcher: %s\n", error.what());
    return 1;
  }
}
