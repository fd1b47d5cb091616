#include "report_text.h"

#include <cstdio>

namespace nemora::flash {

namespace {

void writeTo(FILE* stream, const QByteArray& text) {
  std::fwrite(text.constData(), 1, static_cast<size_t>(text.size()), stream);
  std::fflush(stream);
}

QString attemptsText(int count) {
  return count == 1 ? QStringLiteral("1 attempt") : QStringLiteral("%1 attempts").arg(count);
}

}  // namespace

// The 'f' format keeps the decimal for whole numbers too: 5 gives "5.0".
QString secondsText(double seconds) { return QString::number(seconds, 'f', 1); }

QString verifiedName(Verified verified) {
  switch (verified) {
    case Verified::Yes:
      return QStringLiteral("yes");
    case Verified::Skipped:
      return QStringLiteral("skipped");
    case Verified::No:
      break;
  }
  return QStringLiteral("no");
}

QString summaryText(const RunSummary& summary) {
  QString text = QStringLiteral("%1 written, %2 failed")
                     .arg(summary.written)
                     .arg(summary.countsAttempts ? attemptsText(summary.failed)
                                                 : QString::number(summary.failed));
  // Whoever reads the summary alone must not take the writes for checked.
  if (summary.verifySkipped) text += QStringLiteral("; not verified (--no-verify)");
  return text;
}

QString doneText(const DeviceEvent& event) {
  if (event.written && event.verified == Verified::Yes) {
    return QStringLiteral("written and verified in %1 s \u2014 unplug")
        .arg(secondsText(event.seconds));
  }
  if (event.written) {
    return QStringLiteral("written in %1 s, not verified \u2014 unplug")
        .arg(secondsText(event.seconds));
  }
  QString text = QStringLiteral("not written \u2014 ") + event.reason;
  if (event.retriedWhenPluggedAgain) {
    // The advice goes on in the same sentence.
    if (text.endsWith(u'.')) text.chop(1);
    text += QStringLiteral("; unplug and plug in again to retry");
  }
  return text;
}

QString watchStatusText(const WatchStatus& status, const QString& firmwareVersion) {
  QString written = status.count
                        ? QStringLiteral("%1 of %2 written").arg(status.written).arg(*status.count)
                        : QStringLiteral("%1 written").arg(status.written);
  if (status.failed > 0) written += QStringLiteral(", %1 failed").arg(attemptsText(status.failed));
  const QString waiting = status.countInHand ? QStringLiteral("waiting for the writes under way")
                                             : QStringLiteral("waiting for a device");
  return QStringLiteral("%1 (%2) \u2014 firmware %3").arg(waiting, written, firmwareVersion);
}

QString presentAtStartText(const QStringList& ports) {
  return QStringLiteral("ignored until unplugged and plugged again: ") +
         ports.join(QStringLiteral(", "));
}

QString noPortsText() { return QStringLiteral("no serial ports found"); }

void writeOut(const QByteArray& text) { writeTo(stdout, text); }

void writeErr(const QByteArray& text) { writeTo(stderr, text); }

}  // namespace nemora::flash
