// The serial ports as Windows lists them: those that their drivers enter
// under SERIALCOMM, then those that Device Manager shows in the Ports class,
// each port once.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace serialport {

// The names, UTF-8: SERIALCOMM's in the registry's order, then the Ports
// class's that SERIALCOMM does not have. A name that is not valid UTF-16 is
// left out: no UTF-8 name could reach it again. Throws WindowsError when the
// registry or SetupAPI cannot be read.
std::vector<std::string> listedPortNames();

// Whether name (UTF-8) is one of the listed ports, in any case. Throws
// WindowsError when the registry cannot be read, or SetupAPI when the name
// is not one of SERIALCOMM's.
bool isListedPortName(std::string_view name);

}  // namespace serialport
