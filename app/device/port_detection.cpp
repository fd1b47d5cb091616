#include "port_detection.h"

#include "diagnostics.h"
#include "serial_ports.h"

namespace nemora {

void recordPortsBefore(_MyStatefulWidgetState& wizard) {
  wizard.setState([](WizardState& state) {
    state.progressRatio = 0.3;
    state.portsBefore = listPortNames();
  });
}

void detectDevicePort(_MyStatefulWidgetState& wizard) {
  wizard.setState([](WizardState& state) {
    state.progressRatio = 0.4;
    state.portsAfter = listPortNames();
  });
  const WizardState& state = wizard.state();
  if (state.portsAfter.size() - state.portsBefore.size() != 1) {
    wizard.setState([](WizardState& s) { s.nextEnabled = false; });
    return;
  }
  // Only the lengths are compared: when a port went away while two came, the
  // walk sets and probes each new name in turn, and the last one stays.
  const QStringList portsAfter = state.portsAfter;
  for (const QString& name : portsAfter) {
    if (state.portsBefore.contains(name, Qt::CaseSensitive)) continue;
    wizard.setState([&name](WizardState& s) { s.devicePort = name; });
    probePort(name);
  }
  debugLine(QStringLiteral("Find device ") + state.devicePort.value_or(QStringLiteral("null")));
}

}  // namespace nemora
