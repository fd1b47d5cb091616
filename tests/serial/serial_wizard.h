// A wizard whose Next action runs the real port discovery, with simple
// stand-ins for the other work.
#pragma once

#include <memory>

#include "wizard_controller.h"

std::unique_ptr<nemora::WizardController> makeSerialWizard();

// Presses Next until the wizard shows the step with the given index; fails
// the test if a press does not advance.
void advanceTo(nemora::WizardController& wizard, int step);
