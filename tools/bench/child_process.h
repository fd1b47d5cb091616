// The program under test, started in a process group of its own so that it
// can be ended together with anything it starts.
#pragma once

#include <optional>
#include <string>
#include <vector>

class ChildProcess {
 public:
  // Starts arguments[0], searched in PATH. Its standard output goes to our
  // standard error, so that our standard output carries only the result.
  explicit ChildProcess(const std::vector<std::string>& arguments);
  // Kills the process group if the child still runs, and reaps the child.
  ~ChildProcess();
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;

  int pid() const { return pid_; }
  // How the child ended ("exit code N" or "signal N"), or nothing while it runs.
  std::optional<std::string> endedHow();

 private:
  int pid_ = -1;
  std::optional<std::string> ending_;
};
