// Times a program from its start to the first frame it draws into a
// top-level window of its own on the X display, then ends it. Prints on
// standard output two times in seconds, to that first drawn frame and to the
// moment its window was mapped, and the program's peak resident memory in
// kB up to that frame (its VmHWM). The program's own output goes to standard
// error. With --smaps, the program's memory map at that frame
// (/proc/PID/smaps) is copied to FILE, to see where the memory went.
//
//   startup_watcher [--timeout SECONDS] [--smaps FILE] PROGRAM [ARGUMENT...]
#include <chrono>
#include <cstdio>
#include <fstream>
#include <cstring>
#include <exception>
#include <stdexcept>
#include <string>
#include <vector>

#include "child_process.h"
#include "frame_watch.h"

namespace {

struct Options {
  std::chrono::duration<double> timeout{30.0};
  std::string smapsFile;
  std::vector<std::string> command;
};

Options parse(int argc, char** argv) {
  Options options;
  int i = 1;
  if (i + 1 < argc && std::strcmp(argv[i], "--timeout") == 0) {
    options.timeout = std::chrono::duration<double>(std::stod(argv[i + 1]));
    i += 2;
  }
  if (i + 1 < argc && std::strcmp(argv[i], "--smaps") == 0) {
    options.smapsFile = argv[i + 1];
    i += 2;
  }
  if (i < argc && std::strcmp(argv[i], "--") == 0) ++i;
  for (; i < argc; ++i) options.command.emplace_back(argv[i]);
  if (options.command.empty()) {
    throw std::invalid_argument("usage: startup_watcher [--timeout SECONDS] [--smaps FILE] PROGRAM [ARGUMENT...]");
  }
  return options;
}

struct Times {
  double drawn = 0;
  double mapped = 0;
  long peakKb = 0;
};

// The process's peak resident set so far, from /proc.
long peakResidentKb(int pid) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  std::string key;
  while (status >> key) {
    if (key == "VmHWM:") {
      long kb = 0;
      status >> kb;
      return kb;
    }
    status.ignore(1 << 16, '\n');
  }
  throw std::runtime_error("no VmHWM in /proc/" + std::to_string(pid) + "/status");
}

Times measure(const Options& options) {
  FrameWatch watch;
  const auto start = FrameWatch::Clock::now();
  const auto deadline =
      start + std::chrono::duration_cast<FrameWatch::Clock::duration>(options.timeout);
  ChildProcess child(options.command);
  const auto seen = watch.waitForFirstFrame(child.pid(), deadline,
                                            [&child] { return !child.endedHow().has_value(); });
  if (!seen) {
    if (const auto ending = child.endedHow()) {
      throw std::runtime_error(options.command[0] + " ended (" + *ending +
                               ") before it drew a window");
    }
    char seconds[32];
    std::snprintf(seconds, sizeof seconds, "%g", options.timeout.count());
    throw std::runtime_error(options.command[0] + " drew no window within " + seconds + " s");
  }
  const long peakKb = peakResidentKb(child.pid());
  if (!options.smapsFile.empty()) {
    std::ifstream smaps("/proc/" + std::to_string(child.pid()) + "/smaps");
    std::ofstream copy(options.smapsFile);
    copy << smaps.rdbuf();
    if (!copy) throw std::runtime_error("cannot write " + options.smapsFile);
  }
  using Seconds = std::chrono::duration<double>;
  return {Seconds(seen->drawn - start).count(), Seconds(seen->mapped - start).count(),
          peakKb};
}

}  // namespace

int main(int argc, char** argv) {
  try {
    const Times times = measure(parse(argc, argv));
    std::printf("%.6f %.6f %ld\n", times.drawn, times.mapped, times.peakKb);
    return 0;
  } catch (const std::exception& error) {
    std::fprintf(stderr, "startup_watcher: %s\n", error.what());
    return 1;
  }
}
