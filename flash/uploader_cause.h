// The uploader's own word on why a write failed. avrdude prints a line such
// as "avrdude ser_open() OS error: cannot open port /dev/ttyACM9: No such
// file or directory" or "avrdude stk500_recv() error: programmer is not
// responding" before the lines that it prints as a consequence ("unable to
// open programmer", "initialization failed"): the first of its error lines
// is the cause.
#pragma once

#include <QString>
#include <QStringView>

namespace nemora::flash {

class UploaderCause {
 public:
  // The uploader's output as it arrives, in chunks that may split a line
  // anywhere. Only the line being read is kept until the cause is found.
  void feed(QStringView text);

  // The first error line, trimmed; empty when there was none.
  QString line() const;

  // reason, followed by the uploader's cause when it printed one.
  QString withCause(const QString& reason) const;

 private:
  void scanLine(QStringView line);

  QString partialLine_;
  QString cause_;
  // The cause's line ended at "error:" and its words follow on the next.
  bool continues_ = false;
};

}  // namespace nemora::flash
