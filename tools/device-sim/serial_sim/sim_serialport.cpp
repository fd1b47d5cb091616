// A stand-in for libserialport 0.1.1 that lists the ports named in a state
// file, so that port discovery runs without serial hardware. It exports the
// eight functions that the updater uses, with the library's own signatures.
//
// State file: its path is the environment variable NEMORA_SIM_PORTS_FILE, and
// it is read again at every call. A missing file means no ports.
//   - Each non-empty line that does not begin with "!" is one port name, taken
//     as raw bytes up to the line break ("\n"), so a name need not be UTF-8.
//     Ports are listed in file order; a name may appear more than once.
//   - A line that begins with "!" is a directive for this library only:
//       !fail-list CODE MESSAGE    sp_list_ports fails (SP_ERR_FAIL), and the
//                                  last error becomes CODE (decimal, may be 0)
//                                  and MESSAGE (the rest of the line, may be
//                                  empty).
//       !fail-lookup CODE MESSAGE  sp_get_port_by_name fails likewise.
//       !no-error-message          sp_last_error_message returns NULL.
//       !record-lookups PATH       sp_get_port_by_name appends each name it is
//                                  asked for, and a line break, to PATH.
//     Unknown directives are ignored.
//   A lookup builds a port for any name, listed or not.
// Writers replace the file atomically (write a temporary file, then rename
// it), and each writer keeps the lines that are not its own.
#include <libserialport.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#if defined(_WIN32)
#define SIM_EXPORT extern "C" __declspec(dllexport)
#else
#define SIM_EXPORT extern "C" __attribute__((visibility("default")))
#endif

struct sp_port {
  char* name;
};

namespace {

struct Failure {
  int code = 0;
  std::string message;
};

struct SimState {
  std::vector<std::string> ports;
  std::optional<Failure> listFailure;
  std::optional<Failure> lookupFailure;
  bool noErrorMessage = false;
  std::string lookupRecord;
};

// What the last failing call left for sp_last_error_code/_message.
Failure lastError;

bool startsWith(const std::string& line, const char* prefix) {
  return line.compare(0, std::strlen(prefix), prefix) == 0;
}

Failure parseFailure(const std::string& arguments) {
  Failure failure;
  const size_t space = arguments.find(' ');
  failure.code = std::atoi(arguments.substr(0, space).c_str());
  if (space != std::string::npos) failure.message = arguments.substr(space + 1);
  return failure;
}

SimState readState() {
  SimState state;
  const char* path = std::getenv("NEMORA_SIM_PORTS_FILE");
  if (!path) return state;
  std::ifstream file(path, std::ios::binary);
  std::string line;
  while (std::getline(file, line)) {
    if (line.empty()) continue;
    if (line[0] != '!') {
      state.ports.push_back(line);
    } else if (startsWith(line, "!fail-list ")) {
      state.listFailure = parseFailure(line.substr(std::strlen("!fail-list ")));
    } else if (startsWith(line, "!fail-lookup ")) {
      state.lookupFailure = parseFailure(line.substr(std::strlen("!fail-lookup ")));
    } else if (line == "!no-error-message") {
      state.noErrorMessage = true;
    } else if (startsWith(line, "!record-lookups ")) {
      state.lookupRecord = line.substr(std::strlen("!record-lookups "));
    }
  }
  return state;
}

sp_return fail(Failure failure) {
  lastError = std::move(failure);
  return SP_ERR_FAIL;
}

char* copyText(const std::string& text) {
  char* copy = static_cast<char*>(std::malloc(text.size() + 1));
  if (copy) std::memcpy(copy, text.c_str(), text.size() + 1);
  return copy;
}

sp_port* newPort(const std::string& name) {
  auto* port = static_cast<sp_port*>(std::malloc(sizeof(sp_port)));
  if (!port) return nullptr;
  port->name = copyText(name);
  if (!port->name) {
    std::free(port);
    return nullptr;
  }
  return port;
}

void record(const std::string& path, const char* name) {
  if (FILE* file = std::fopen(path.c_str(), "ab")) {
    std::fputs(name, file);
    std::fputc('\n', file);
    std::fclose(file);
  }
}

}  // namespace

SIM_EXPORT void sp_free_port(struct sp_port* port) {
  if (!port) return;
  std::free(port->name);
  std::free(port);
}

SIM_EXPORT void sp_free_port_list(struct sp_port** ports) {
  if (!ports) return;
  for (sp_port** entry = ports; *entry; ++entry) sp_free_port(*entry);
  std::free(ports);
}

SIM_EXPORT enum sp_return sp_list_ports(struct sp_port*** list_ptr) {
  if (!list_ptr) return SP_ERR_ARG;
  *list_ptr = nullptr;
  try {
    const SimState state = readState();
    if (state.listFailure) return fail(*state.listFailure);
    auto** list = static_cast<sp_port**>(std::calloc(state.ports.size() + 1, sizeof(sp_port*)));
    if (!list) return SP_ERR_MEM;
    for (size_t i = 0; i < state.ports.size(); ++i) {
      list[i] = newPort(state.ports[i]);
      if (!list[i]) {
        sp_free_port_list(list);
        return SP_ERR_MEM;
      }
    }
    *list_ptr = list;
    return SP_OK;
  } catch (...) {
    return SP_ERR_MEM;
  }
}

SIM_EXPORT char* sp_get_port_name(const struct sp_port* port) {
  return port ? port->name : nullptr;
}

SIM_EXPORT enum sp_return sp_get_port_by_name(const char* portname, struct sp_port** port_ptr) {
  if (!port_ptr) return SP_ERR_ARG;
  *port_ptr = nullptr;
  if (!portname) return SP_ERR_ARG;
  try {
    const SimState state = readState();
    if (!state.lookupRecord.empty()) record(state.lookupRecord, portname);
    if (state.lookupFailure) return fail(*state.lookupFailure);
    *port_ptr = newPort(portname);
    return *port_ptr ? SP_OK : SP_ERR_MEM;
  } catch (...) {
    return SP_ERR_MEM;
  }
}

SIM_EXPORT int sp_last_error_code(void) { return lastError.code; }

SIM_EXPORT char* sp_last_error_message(void) {
  try {
    if (readState().noErrorMessage) return nullptr;
    return copyText(lastError.message);
  } catch (...) {
    return nullptr;
  }
}

SIM_EXPORT void sp_free_error_message(char* message) { std::free(message); }
