/*
 * Formats a time on its own clock and appends its UTC offset.
 */
#include "iso_time.h"

namespace nemora {

QString isoTimeWithOffset(const QDateTime& time) {
  const int offset = time.offsetFromUtc();
  // The sign is written separately: -12600 seconds gives 210 minutes, then -03:30.
  const int minutes = qAbs(offset) / 60;
  return time.toOffsetFromUtc(offset).toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss")) +
         (offset < 0 ? u'-' : u'+') +
         QStringLiteral("%1:%2")
             .arg(minutes / 60, 2, 10, QLatin1Char('0'))
             .arg(minutes % 60, 2, 10, QLatin1Char('0'));
}

}  // namespace nemora
