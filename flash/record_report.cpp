#include "record_report.h"

#include <QFile>
#include <QStringList>
#include <exception>

#include "file_system_error.h"
#include "iso_time.h"
#include "report_text.h"

namespace nemora::flash {

const std::vector<RecordColumn>& recordColumns() {
  static const std::vector<RecordColumn> columns{
      {QStringLiteral("time"), QStringLiteral("when the write ended, ISO 8601 with the offset")},
      {QStringLiteral("port"), QStringLiteral("the serial port")},
      {QStringLiteral("outcome"), QStringLiteral("such as succeeded or exitedWithError")},
      {QStringLiteral("verified"),
       QStringLiteral("yes (read back and matching), no, or skipped (--no-verify)")},
      {QStringLiteral("return_code"), QStringLiteral("the uploader's exit code; empty: none")},
      {QStringLiteral("seconds"), QStringLiteral("how long the write took")},
      {QStringLiteral("firmware_version"), QStringLiteral("such as 1.1.00")},
      {QStringLiteral("firmware_sha256"), QStringLiteral("SHA-256 of the plain firmware, hex")},
      {QStringLiteral("reason"), QStringLiteral("why the write ended so, in words")},
      {QStringLiteral("operator"), QStringLiteral("--operator; empty when not given")},
      {QStringLiteral("station"), QStringLiteral("--station, or the host name")},
      {QStringLiteral("tool_version"), QStringLiteral("the version of nemora01-flash")},
      {QStringLiteral("run_id"), QStringLiteral("a UUID, the same for every line of one run")},
  };
  return columns;
}

QByteArray recordHeader() {
  QStringList names;
  for (const RecordColumn& column : recordColumns()) names << column.name;
  return names.join(u',').toUtf8() + "\r\n";
}

QString csvField(const QString& text) {
  const bool quoted =
      text.contains(u',') || text.contains(u'"') || text.contains(u'\n') || text.contains(u'\r');
  if (!quoted) return text;
  // Works on a copy, as replace changes the string it is called on: a"b,c becomes "a""b,c".
  return u'"' + QString(text).replace(QStringLiteral("\""), QStringLiteral("\"\"")) + u'"';
}

QByteArray recordLine(const QDateTime& time, const DeviceEvent& done, const FirmwareFacts& firmware,
                      const RunFacts& run) {
  const QStringList fields{
      isoTimeWithOffset(time),
      done.port,
      done.outcome,
      verifiedName(done.verified),
      done.returnCode ? QString::number(*done.returnCode) : QString(),
      secondsText(done.seconds),
      firmware.version,
      QString::fromLatin1(firmware.sha256),
      done.reason,
      run.operatorName,
      run.station,
      run.toolVersion,
      run.runId,
  };
  QStringList quoted;
  for (const QString& field : fields) quoted << csvField(field);
  return quoted.join(u',').toUtf8() + "\r\n";
}

namespace {

// The file's first line with its line break, or as much of it as there is;
// no more than a header could hold.
QByteArray firstLine(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) {
    throw FileSystemError(QStringLiteral("Cannot read \"%1\": %2").arg(path, file.errorString()));
  }
  return file.readLine(recordHeader().size() + 1);
}

}  // namespace

RecordReport::RecordReport(const QString& path, FirmwareFacts firmware, RunFacts run)
    : file_(path), firmware_(std::move(firmware)), run_(std::move(run)) {
  if (file_.wasEmpty()) {
    file_.append(recordHeader());
    return;
  }
  const QByteArray header = recordHeader();
  QByteArray first = firstLine(path);
  // A file that an editor saved again may end its lines in LF alone.
  if (first != header && first != header.chopped(2) + '\n') {
    first = first.trimmed();
    throw RecordHeaderMismatch(
        QStringLiteral("The record \"%1\" has other columns and is not appended to: it begins "
                       "with \"%2\", where a record begins with \"%3\". Give a new file.")
            .arg(path, QString::fromUtf8(first.left(200)), QString::fromUtf8(header.trimmed())));
  }
}

void RecordReport::deviceEvent(const DeviceEvent& event) {
  if (event.kind != DeviceEvent::Kind::Done) return;
  try {
    file_.append(recordLine(QDateTime::currentDateTime(), event, firmware_, run_));
  } catch (const std::exception& error) {
    writeErr(QByteArray("nemora01-flash: ") + error.what() + '\n');
  }
}

}  // namespace nemora::flash
