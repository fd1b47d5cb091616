/*
 * Spawns a program as the leader of its own process group and follows it with waitpid. ending_
 * links the methods: it stays empty until endedHow() has reaped the child, and from then on
 * endedHow() answers from it and the destructor leaves the process alone.
 */
#include "child_process.h"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <stdexcept>

extern char** environ;

namespace {

// Frees the spawn actions on every way out of the constructor, including the throw after a failed
// spawn. A copy would destroy them twice.
struct SpawnFileActions {
  posix_spawn_file_actions_t actions;
  SpawnFileActions() { posix_spawn_file_actions_init(&actions); }
  ~SpawnFileActions() { posix_spawn_file_actions_destroy(&actions); }
  SpawnFileActions(const SpawnFileActions&) = delete;
  SpawnFileActions& operator=(const SpawnFileActions&) = delete;
};

struct SpawnAttributes {
  posix_spawnattr_t attributes;
  SpawnAttributes() { posix_spawnattr_init(&attributes); }
  ~SpawnAttributes() { posix_spawnattr_destroy(&attributes); }
  SpawnAttributes(const SpawnAttributes&) = delete;
  SpawnAttributes& operator=(const SpawnAttributes&) = delete;
};

std::string describe(int status) {
  if (WIFEXITED(status)) return "exit code " + std::to_string(WEXITSTATUS(status));
  if (WIFSIGNALED(status)) return "signal " + std::to_string(WTERMSIG(status));
  return "status " + std::to_string(status);
}

}  // namespace

ChildProcess::ChildProcess(const std::vector<std::string>& arguments) {
  if (arguments.empty()) throw std::invalid_argument("no program to start");
  std::vector<char*> argv;
  // The pointers borrow from arguments, which outlives the spawn call.
  for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
  argv.push_back(nullptr);

  SpawnFileActions files;
  posix_spawn_file_actions_adddup2(&files.actions, STDERR_FILENO, STDOUT_FILENO);
  SpawnAttributes attributes;
  posix_spawnattr_setflags(&attributes.attributes, POSIX_SPAWN_SETPGROUP);
  // Group 0 makes the child's pid its group id as well, which is why kill(-pid_) reaches the whole
  // group.
  posix_spawnattr_setpgroup(&attributes.attributes, 0);

  // glibc's posix_spawn reports a failed exec here, not as a child exit.
  const int error =
      posix_spawnp(&pid_, argv[0], &files.actions, &attributes.attributes, argv.data(), environ);
  // The error number is the return value, not errno. After this throw the destructor does not run,
  // so it never signals a child that was not started.
  if (error != 0) {
    throw std::runtime_error("cannot start " + arguments[0] + ": " + std::strerror(error));
  }
}

ChildProcess::~ChildProcess() {
  // Once reaped, the pid may belong to another process.
  if (ending_) return;
  kill(-pid_, SIGKILL);
  int status = 0;
  // A signal can interrupt the wait; giving up then would leave a zombie.
  while (waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
  }
}

std::optional<std::string> ChildProcess::endedHow() {
  if (ending_) return ending_;
  int status = 0;
  // WNOHANG gives 0 while the child runs, which falls through to the empty ending_. An interrupted
  // call counts as still running too.
  const pid_t result = waitpid(pid_, &status, WNOHANG);
  if (result == pid_) {
    ending_ = describe(status);
    // Whatever the child left running in its group goes with it.
    kill(-pid_, SIGKILL);
  } else if (result < 0 && errno != EINTR) {
    throw std::runtime_error(std::string("cannot watch the program: ") + std::strerror(errno));
  }
  return ending_;
}
