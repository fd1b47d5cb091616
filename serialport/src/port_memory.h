// The memory that the library hands out. A caller gets it through the C
// interface and gives it back through the matching free function, so all of
// it is allocated and released here, with C++'s own owners.
#pragma once

#include <libserialport.h>

#include <memory>
#include <string>
#include <vector>

// A port is its name: this library opens no port and keeps no other data.
struct sp_port {
  std::string name;
};

namespace serialport {

using PortOwner = std::unique_ptr<sp_port>;

// A null-terminated array of ports, each owning its name, as sp_list_ports
// hands it out; sp_free_port_list takes it back.
sp_port** newPortList(const std::vector<std::string>& names);
void deletePortList(sp_port** list);

// A copy of text with a null at its end, as sp_last_error_message hands it
// out; deleteText takes it back.
char* newText(const std::string& text);
void deleteText(char* text);

}  // namespace serialport
