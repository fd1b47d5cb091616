/*
 * Puts results into the words that the reports share and writes finished bytes to the standard
 * streams, flushing after each call.
 */
#include "report_text.h"

#include <cstdio>

namespace nemora::flash {

namespace {

void writeTo(FILE* stream, const QByteArray& text) {
  std::fwrite(text.constData(), 1, static_cast<size_t>(text.size()), stream);
  std::fflush(stream);
}

}  // namespace

// The 'f' format keeps the decimal for whole numbers too: 5 gives "5.0".
QString secondsText(double seconds) { return QString::number(seconds, 'f', 1); }

QString summaryText(const RunSummary& summary) {
  return QStringLiteral("%1 written, %2 failed").arg(summary.written).arg(summary.failed);
}

QString doneText(const DeviceEvent& event) {
  if (event.written) return QStringLiteral("written in %1 s").arg(secondsText(event.seconds));
  QString details = event.outcome;
  if (event.returnCode) details += QStringLiteral(", return code %1").arg(*event.returnCode);
  details += QStringLiteral(", after %1 s").arg(secondsText(event.seconds));
  // One arg call fills both places, so a %1 or %2 inside the details stays as it is.
  return QStringLiteral("not written (%1): %2").arg(details, event.reason);
}

void writeOut(const QByteArray& text) { writeTo(stdout, text); }

void writeErr(const QByteArray& text) { writeTo(stderr, text); }

}  // namespace nemora::flash
