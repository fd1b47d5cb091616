// A wizard whose Next action runs the real port discovery, with simple
// stand-ins for the other parts' work.
#pragma once

#include <memory>

#include "step_controller.h"

std::unique_ptr<nemora::_MyStatefulWidgetState> makeSerialWizard();

// Presses Next until the wizard shows the given step; fails the test if a
// press does not advance.
void advanceTo(nemora::_MyStatefulWidgetState& wizard, int step);
