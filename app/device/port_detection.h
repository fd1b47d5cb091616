// Finding the device's serial port by the difference between the port list
// taken before the cable is plugged into the device and the one taken after.
#pragma once

#include "step_controller.h"

namespace nemora {

// Next on the preparation step: in one state update, the progress ring moves
// on and portsBefore becomes the current port list.
void recordPortsBefore(_MyStatefulWidgetState& wizard);

// Next on the connect step: in one state update, the progress ring moves on
// and portsAfter becomes the current port list. Exactly one port more than
// before means the device is found: its new name becomes devicePort.
// Otherwise the Next button is disabled.
void detectDevicePort(_MyStatefulWidgetState& wizard);

}  // namespace nemora
