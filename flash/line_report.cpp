#include "line_report.h"

#include "report_text.h"

namespace nemora::flash {

void LineReport::deviceEvent(const DeviceEvent& event) {
  QString text;
  switch (event.kind) {
    case DeviceEvent::Kind::Found:
      text = QStringLiteral("found");
      break;
    case DeviceEvent::Kind::Start:
      text = QStringLiteral("writing");
      break;
    case DeviceEvent::Kind::Verify:
      text = QStringLiteral("verifying");
      break;
    case DeviceEvent::Kind::Progress:
    case DeviceEvent::Kind::VerifyProgress:
      return;
    case DeviceEvent::Kind::Done:
      text = doneText(event);
      break;
  }
  writeOut((event.port + QStringLiteral(": ") + text + u'\n').toUtf8());
}

void LineReport::presentAtStart(const QStringList& ports) {
  writeOut(presentAtStartText(ports).toUtf8() + '\n');
}

void LineReport::summary(const RunSummary& summary) {
  writeOut(summaryText(summary).toUtf8() + '\n');
}

}  // namespace nemora::flash
