// Accessible interfaces for the screens' own painted widgets, so that a
// screen reader can read and operate the whole wizard.
#pragma once

namespace nemora {

// Installs the interface factory once per process; every painted widget calls
// it when it is created.
void installScreensAccessibility();

}  // namespace nemora
