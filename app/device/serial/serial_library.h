// libserialport, loaded at run time: the updater is never linked against it,
// so that it starts (and shows why) when the library is missing.
#pragma once

#include <libserialport.h>

#include <optional>

#include "dynamic_library.h"

namespace nemora {

// The process's access to libserialport. The library is loaded at the first
// call and kept for the rest of the run; a failed load keeps nothing, so the
// next call tries again. Each entry point is looked up when it is first
// called, and a failed lookup is tried again at the next call.
class SerialLibrary {
 public:
  static SerialLibrary& instance();

  SerialLibrary(const SerialLibrary&) = delete;
  SerialLibrary& operator=(const SerialLibrary&) = delete;

  // The eight entry points, under the same arguments and results.
  int listPorts(sp_port*** list);
  const char* getPortName(const sp_port* port);
  void freePortList(sp_port** list);
  int getPortByName(const char* name, sp_port** port);
  void freePort(sp_port* port);
  int lastErrorCode();
  char* lastErrorMessage();
  void freeErrorMessage(char* message);

 private:
  SerialLibrary() = default;
  ~SerialLibrary() = default;

  DynamicLibrary& library();
  template <typename Function>
  Function entryPoint(Function& resolved, const char* name);

  std::optional<DynamicLibrary> library_;
  decltype(&::sp_list_ports) listPorts_ = nullptr;
  decltype(&::sp_get_port_name) getPortName_ = nullptr;
  decltype(&::sp_free_port_list) freePortList_ = nullptr;
  decltype(&::sp_get_port_by_name) getPortByName_ = nullptr;
  decltype(&::sp_free_port) freePort_ = nullptr;
  decltype(&::sp_last_error_code) lastErrorCode_ = nullptr;
  decltype(&::sp_last_error_message) lastErrorMessage_ = nullptr;
  decltype(&::sp_free_error_message) freeErrorMessage_ = nullptr;
};

}  // namespace nemora
