// The serial ports as Device Manager lists them: the present devices of the
// Ports device class, each with the name that its driver keeps in the
// device's PortName value. Some USB serial drivers enter their ports here
// only, and not under SERIALCOMM.
#pragma once

#include <string>
#include <vector>

namespace serialport {

// The COM names of the class's present devices, in the order SetupAPI gives
// them. A device without a name, or with a name that no serial port has (a
// printer port's LPT1), adds nothing. Throws WindowsError when SetupAPI or a
// device's key cannot be read.
std::vector<std::wstring> portsClassNames();

}  // namespace serialport
