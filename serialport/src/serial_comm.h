// The serial ports that their drivers enter in the registry: the data of the
// values under HKEY_LOCAL_MACHINE\HARDWARE\DEVICEMAP\SERIALCOMM, where each
// serial port driver enters the COM name of each port it runs.
#pragma once

#include <string>
#include <vector>

namespace serialport {

// The names, in the order the registry gives them. No key means no ports,
// and an empty name is no port. Throws WindowsError when the registry cannot
// be read.
std::vector<std::wstring> serialCommNames();

}  // namespace serialport
