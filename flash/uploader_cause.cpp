#include "uploader_cause.h"

#include "log_lines.h"

namespace nemora::flash {

namespace {

// avrdude 7.1 begins its messages with its name and the function, as in
// "avrdude ser_open() OS error: ..."; older ones with "avrdude: ". The lines
// that echo a file or port name are indented, and a folder may be called
// anything, so only a line that begins with the name counts.
bool isErrorLine(QStringView line) {
  return line.startsWith(u"avrdude") && line.contains(u"error");
}

}  // namespace

void UploaderCause::feed(QStringView text) {
  if (!cause_.isEmpty() && !continues_) return;
  scanFinishedLines(partialLine_, text, [this](QStringView line) {
    scanLine(line);
    return cause_.isEmpty() || continues_;
  });
}

void UploaderCause::scanLine(QStringView line) {
  // Windows' lines end in CR LF, and its system texts in a CR LF of their own.
  const QStringView text = line.trimmed();
  if (continues_) {
    if (text.isEmpty()) return;
    cause_ += u' ' + text.toString();
    continues_ = false;
    return;
  }
  if (!isErrorLine(text)) return;
  cause_ = text.toString();
  continues_ = text.endsWith(u':');
}

QString UploaderCause::line() const {
  // The output may end inside the cause's line.
  const QString rest = partialLine_.trimmed();
  if (cause_.isEmpty()) return isErrorLine(rest) ? rest : QString();
  if (continues_ && !rest.isEmpty()) return cause_ + u' ' + rest;
  return cause_;
}

QString UploaderCause::withCause(const QString& reason) const {
  const QString cause = line();
  if (cause.isEmpty()) return reason;
  return reason + u' ' + cause;
}

}  // namespace nemora::flash
