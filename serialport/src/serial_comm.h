// The serial ports as Windows lists them: the data of the values under
// HKEY_LOCAL_MACHINE\HARDWARE\DEVICEMAP\SERIALCOMM, where each serial port
// driver enters the COM name of each port it runs.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace serialport {

// The COM names, UTF-8, in the order the registry gives them. No key means
// no ports. An empty name is no port, and a name that is not valid UTF-16 is
// left out: no UTF-8 name could reach it again. Throws WindowsError when the
// registry cannot be read.
std::vector<std::string> listedPortNames();

// Whether name (UTF-8) is one of the listed ports. Throws WindowsError when
// the registry cannot be read.
bool isListedPortName(std::string_view name);

}  // namespace serialport
