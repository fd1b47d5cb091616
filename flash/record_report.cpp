/*
 * Appends one CSV line per done event to the file that the constructor opened. Each line is joined
 * in full before the append, from the event, the current time and the firmware facts kept since
 * construction.
 */
#include "record_report.h"

#include <QStringList>
#include <exception>

#include "iso_time.h"
#include "report_text.h"

namespace nemora::flash {

QString csvField(const QString& text) {
  const bool quoted =
      text.contains(u',') || text.contains(u'"') || text.contains(u'\n') || text.contains(u'\r');
  if (!quoted) return text;
  // Works on a copy, as replace changes the string it is called on: a"b,c becomes "a""b,c".
  return u'"' + QString(text).replace(QStringLiteral("\""), QStringLiteral("\"\"")) + u'"';
}

QByteArray recordLine(const QDateTime& time, const DeviceEvent& done,
                      const FirmwareFacts& firmware) {
  // The order must match the columns named in kRecordHeader.
  const QStringList fields{
      isoTimeWithOffset(time),
      done.port,
      done.outcome,
      done.returnCode ? QString::number(*done.returnCode) : QString(),
      secondsText(done.seconds),
      firmware.version,
      QString::fromLatin1(firmware.sha256),
  };
  QStringList quoted;
  for (const QString& field : fields) quoted << csvField(field);
  return quoted.join(u',').toUtf8() + "\r\n";
}

RecordReport::RecordReport(const QString& path, FirmwareFacts firmware)
    : file_(path), firmware_(std::move(firmware)) {
  if (file_.wasEmpty()) file_.append(kRecordHeader);
}

void RecordReport::deviceEvent(const DeviceEvent& event) {
  if (event.kind != DeviceEvent::Kind::Done) return;
  try {
    file_.append(recordLine(QDateTime::currentDateTime(), event, firmware_));
  } catch (const std::exception& error) {
    writeErr(QByteArray("nemora01-flash: ") + error.what() + '\n');
  }
}

}  // namespace nemora::flash
