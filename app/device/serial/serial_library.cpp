#include "serial_library.h"

#include "library_path.h"

namespace nemora {

SerialLibrary& SerialLibrary::instance() {
  // Never destroyed: the library stays loaded until the process ends, and
  // unloading it from a static destructor would run inside the system's
  // loader lock when the updater itself is a library being unloaded.
  static SerialLibrary* const serialLibrary = new SerialLibrary;
  return *serialLibrary;
}

DynamicLibrary& SerialLibrary::library() {
  if (!library_) {
    library_.emplace(resolveLibraryPath().toStdU16String());
  }
  return *library_;
}

template <typename Function>
Function SerialLibrary::entryPoint(Function& resolved, const char* name) {
  if (!resolved) {
    resolved = reinterpret_cast<Function>(library().function(name));
  }
  return resolved;
}

int SerialLibrary::listPorts(sp_port*** list) {
  return entryPoint(listPorts_, "sp_list_ports")(list);
}

const char* SerialLibrary::getPortName(const sp_port* port) {
  return entryPoint(getPortName_, "sp_get_port_name")(port);
}

void SerialLibrary::freePortList(sp_port** list) {
  entryPoint(freePortList_, "sp_free_port_list")(list);
}

int SerialLibrary::getPortByName(const char* name, sp_port** port) {
  return entryPoint(getPortByName_, "sp_get_port_by_name")(name, port);
}

void SerialLibrary::freePort(sp_port* port) { entryPoint(freePort_, "sp_free_port")(port); }

int SerialLibrary::lastErrorCode() { return entryPoint(lastErrorCode_, "sp_last_error_code")(); }

char* SerialLibrary::lastErrorMessage() {
  return entryPoint(lastErrorMessage_, "sp_last_error_message")();
}

void SerialLibrary::freeErrorMessage(char* message) {
  entryPoint(freeErrorMessage_, "sp_free_error_message")(message);
}

}  // namespace nemora
