// --record FILE: a CSV line (RFC 4180) per device that a write was started
// for, appended to FILE: the time it ended (ISO 8601 with the offset), the
// port, the outcome, the uploader's return code (empty when it has none),
// the seconds, and the firmware's version and SHA-256 (hex) of its plain
// image. A new or empty file gets the header line first. Every line goes
// into the file whole with one write.
#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>

#include "append_file.h"
#include "device_event.h"

namespace nemora::flash {

// What the record says of the firmware that every write of the run wrote.
struct FirmwareFacts {
  QString version;
  // Lower-case hex.
  QByteArray sha256;
};

inline const QByteArray kRecordHeader =
    "time,port,outcome,return_code,seconds,firmware_version,firmware_sha256\r\n";

// A field as RFC 4180 writes it: in double quotes, with each double quote
// doubled, when it holds a comma, a double quote or a line break.
QString csvField(const QString& text);

// The line of a done event, with its line break.
QByteArray recordLine(const QDateTime& time, const DeviceEvent& done,
                      const FirmwareFacts& firmware);

class RecordReport : public RunReport {
 public:
  // Opens the file and writes the header when it is new or empty. Throws
  // FileSystemError.
  RecordReport(const QString& path, FirmwareFacts firmware);

  // A line that cannot be appended is told on standard error; the run goes
  // on.
  void deviceEvent(const DeviceEvent& event) override;
  void summary(const RunSummary&) override {}

 private:
  nemora::AppendFile file_;
  const FirmwareFacts firmware_;
};

}  // namespace nemora::flash
