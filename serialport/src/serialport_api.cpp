// The eight functions of libserialport 0.1.1 that the updater calls, under
// the library's names, signatures, return codes and memory rules, for
// Windows: the ports are the names that SERIALCOMM and the Ports device class
// list. No port is ever opened. serialport.def names the exports; nothing
// else leaves the DLL.
#include <libserialport.h>

#include <stdexcept>

#include "last_failure.h"
#include "listed_ports.h"
#include "port_memory.h"
#include "windows_error.h"

namespace {

// Runs work and turns what it throws into libserialport's codes, since no
// exception may cross the C interface. Every call starts with no failure, so
// that none of an earlier call is reported for this one.
template <typename Work>
sp_return guarded(Work work) {
  try {
    serialport::setLastFailure(ERROR_SUCCESS);
    return work();
  } catch (const serialport::WindowsError& error) {
    serialport::setLastFailure(error.code());
    return SP_ERR_FAIL;
  } catch (const std::exception&) {
    // Apart from bad_alloc, the standard containers only throw on sizes they
    // cannot hold.
    return SP_ERR_MEM;
  }
}

}  // namespace

extern "C" {

enum sp_return sp_list_ports(struct sp_port*** list_ptr) {
  return guarded([list_ptr] {
    if (!list_ptr) return SP_ERR_ARG;
    // Null unless the whole list could be made.
    *list_ptr = nullptr;
    *list_ptr = serialport::newPortList(serialport::listedPortNames());
    return SP_OK;
  });
}

char* sp_get_port_name(const struct sp_port* port) {
  // The header gives the name as char*; it stays part of the port.
  return port ? const_cast<char*>(port->name.c_str()) : nullptr;
}

void sp_free_port_list(struct sp_port** ports) { serialport::deletePortList(ports); }

enum sp_return sp_get_port_by_name(const char* portname, struct sp_port** port_ptr) {
  return guarded([portname, port_ptr] {
    if (!port_ptr) return SP_ERR_ARG;
    *port_ptr = nullptr;
    // A name that is not listed is no port of this system, whatever its form.
    if (!portname || !serialport::isListedPortName(portname)) return SP_ERR_ARG;
    // The port keeps the name it was asked for: that is the name its caller
    // goes on to use, and Windows takes any case of it.
    *port_ptr = new sp_port{portname};
    return SP_OK;
  });
}

void sp_free_port(struct sp_port* port) { delete port; }

int sp_last_error_code(void) { return static_cast<int>(serialport::lastFailure()); }

char* sp_last_error_message(void) {
  try {
    return serialport::newText(serialport::systemMessage(serialport::lastFailure()));
  } catch (const std::exception&) {
    // No memory for the message: there is nothing else to hand out.
    return nullptr;
  }
}

void sp_free_error_message(char* message) { serialport::deleteText(message); }

}  // extern "C"
