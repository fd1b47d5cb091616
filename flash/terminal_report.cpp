#include "terminal_report.h"

#include <algorithm>

#include "report_text.h"

namespace nemora::flash {

namespace {

constexpr int kBarWidth = 30;
// Ports line up while their names are no longer than this.
constexpr int kPortWidth = 16;

QString bar(int percent) {
  // Rounds down: 50 gives 15 of the 30 cells and 99 gives 29, so the bar fills at 100.
  const int filled = percent * kBarWidth / 100;
  return u'[' + QString(filled, u'#') + QString(kBarWidth - filled, u'-') + u']';
}

QString portColumn(const QString& port) { return port.leftJustified(kPortWidth); }

}  // namespace

TerminalReport::TerminalReport(QString firmwareVersion)
    : firmwareVersion_(std::move(firmwareVersion)) {}

// A port not seen before is added. The reference holds only until live_ next grows or shrinks.
TerminalReport::Live& TerminalReport::live(const QString& port) {
  const auto found =
      std::find_if(live_.begin(), live_.end(), [&](const Live& l) { return l.port == port; });
  if (found != live_.end()) return *found;
  live_.push_back({port});
  return live_.back();
}

void TerminalReport::deviceEvent(const DeviceEvent& event) {
  switch (event.kind) {
    case DeviceEvent::Kind::Found:
      live(event.port);
      redraw();
      return;
    case DeviceEvent::Kind::Start:
      live(event.port).writing = true;
      redraw();
      return;
    case DeviceEvent::Kind::Progress:
      live(event.port).progress = event.progress;
      redraw();
      return;
    case DeviceEvent::Kind::Verify: {
      // The bar starts again, for the read-back.
      Live& l = live(event.port);
      l.verifying = true;
      l.progress = 0;
      redraw();
      return;
    }
    case DeviceEvent::Kind::VerifyProgress:
      live(event.port).progress = event.progress;
      redraw();
      return;
    case DeviceEvent::Kind::Done:
      break;
  }
  const int progress = live(event.port).progress;
  std::erase_if(live_, [&](const Live& l) { return l.port == event.port; });
  redraw(portColumn(event.port) + u' ' + bar(event.written ? 100 : progress) + u' ' +
         doneText(event));
}

void TerminalReport::redraw(const QString& finalLine) {
  QString text;
  // Back to the status line or the first line of the devices under way,
  // which go from there on.
  if (drawn_ > 0) text += QStringLiteral("\r\x1b[%1A").arg(drawn_);
  text += QStringLiteral("\x1b[J");
  if (!finalLine.isEmpty()) text += finalLine + u'\n';
  if (!status_.isEmpty()) text += status_ + u'\n';
  for (const Live& l : live_) {
    text += portColumn(l.port) + u' ';
    if (!l.writing) {
      text += QStringLiteral("found");
    } else {
      text += bar(l.progress) + QStringLiteral(" %1% ").arg(l.progress, 3) +
              (l.verifying ? QStringLiteral("verifying") : QStringLiteral("writing"));
    }
    text += u'\n';
  }
  drawn_ = static_cast<int>(live_.size()) + (status_.isEmpty() ? 0 : 1);
  writeOut(text.toUtf8());
}

void TerminalReport::presentAtStart(const QStringList& ports) { redraw(presentAtStartText(ports)); }

void TerminalReport::watching(const WatchStatus& status) {
  const QString text = watchStatusText(status, firmwareVersion_);
  if (text == status_) return;
  status_ = text;
  redraw();
}

void TerminalReport::summary(const RunSummary& summary) {
  live_.clear();
  status_.clear();
  redraw();
  writeOut(summaryText(summary).toUtf8() + '\n');
}

}  // namespace nemora::flash
