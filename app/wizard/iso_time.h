// Times as records for people and programs give them: ISO 8601 with the
// offset from UTC.
#pragma once

#include <QDateTime>
#include <QString>

namespace nemora {

// Such as 2024-05-01T09:30:00+09:00. The offset is always written as +hh:mm,
// also for UTC, so that the reader sees at once which clock the time is on.
QString isoTimeWithOffset(const QDateTime& time);

}  // namespace nemora
