// The wizard's state record.
#pragma once

#include <QString>
#include <QStringList>
#include <optional>

namespace nemora {

struct WizardState {
  int currentStep = 0;
  QStringList portsBefore;
  QStringList portsAfter;
  std::optional<QString> devicePort;
  // A fresh state already stands at 10 percent: progressPercent(0.1) rounds 0.1 * 100 to 10.
  double progressRatio = 0.1;
  QString writeHeaderText;
  QString writeMessage;
  bool showDetails = false;
  bool nextEnabled = true;
  bool backEnabled = true;
};

}  // namespace nemora
