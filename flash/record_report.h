// --record FILE: a CSV line (RFC 4180) per write that was started, appended
// to FILE; recordColumns() says what each field holds. A new or empty file
// gets the header line first; a file that begins with another header is
// refused before any write, so that no file mixes two sets of columns.
// Every line goes into the file whole with one write.
#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <stdexcept>
#include <vector>

#include "append_file.h"
#include "device_event.h"

namespace nemora::flash {

// What the record says of the firmware that every write of the run wrote.
struct FirmwareFacts {
  QString version;
  // Lower-case hex.
  QByteArray sha256;
};

// What the record says of the run that every line comes from.
struct RunFacts {
  // --operator; may be empty.
  QString operatorName;
  // --station, or the host's name.
  QString station;
  QString toolVersion;
  // One for each run, so that its lines can be told from other runs' in a
  // file that many runs append to.
  QString runId;
};

struct RecordColumn {
  QString name;
  // What it holds, for --help.
  QString help;
};

// The record's columns in their order.
const std::vector<RecordColumn>& recordColumns();

// The header line, with its line break.
QByteArray recordHeader();

// A field as RFC 4180 writes it: in double quotes, with each double quote
// doubled, when it holds a comma, a double quote or a line break.
QString csvField(const QString& text);

// The line of a done event, with its line break.
QByteArray recordLine(const QDateTime& time, const DeviceEvent& done, const FirmwareFacts& firmware,
                      const RunFacts& run);

// A record file whose first line is not the header of today's columns.
class RecordHeaderMismatch : public std::runtime_error {
 public:
  explicit RecordHeaderMismatch(const QString& message)
      : std::runtime_error(message.toStdString()) {}
};

class RecordReport : public RunReport {
 public:
  // Opens the file and writes the header when it is new or empty. Throws
  // FileSystemError, and RecordHeaderMismatch for a file that begins with
  // another header, which it leaves as it was.
  RecordReport(const QString& path, FirmwareFacts firmware, RunFacts run);

  // A line that cannot be appended is told on standard error; the run goes
  // on.
  void deviceEvent(const DeviceEvent& event) override;
  void summary(const RunSummary&) override {}

 private:
  nemora::AppendFile file_;
  const FirmwareFacts firmware_;
  const RunFacts run_;
};

}  // namespace nemora::flash
