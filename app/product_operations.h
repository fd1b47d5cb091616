// The real operations behind the wizard's actions.
#pragma once

#include "step_controller.h"

namespace nemora {

WizardOperations productOperations();

}  // namespace nemora
