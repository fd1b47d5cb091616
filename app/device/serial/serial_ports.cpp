/*
 * Hands the library's output pointers to owner objects and passes the results through
 * checkSerialCall, so that reported failures arrive as exceptions.
 */
#include "serial_ports.h"

#include "library_memory.h"
#include "library_text.h"
#include "serial_call.h"

namespace nemora {

QStringList listPortNames() {
  SerialLibrary& library = SerialLibrary::instance();
  PortListMemory ports(library);
  const int result = checkSerialCall(library, library.listPorts(ports.receive()), "sp_list_ports");
  QStringList names;
  // A negative result that checkSerialCall let through skips the loop and leaves names empty.
  if (result == 0 && ports.get()) {
    for (sp_port** entry = ports.get(); *entry; ++entry) {
      // A port whose name cannot be decoded is left out of the list.
      if (std::optional<QString> name = decodeLibraryText(library.getPortName(*entry))) {
        names.append(std::move(*name));
      }
    }
  }
  ports.release();
  return names;
}

void probePort(const QString& name) {
  SerialLibrary& library = SerialLibrary::instance();
  // Kept in a local because constData() points into it during the call.
  const QByteArray encoded = name.toUtf8();
  PortMemory port(library);
  checkSerialCall(library, library.getPortByName(encoded.constData(), port.receive()),
                  "sp_get_port_by_name");
  port.release();
}

}  // namespace nemora
