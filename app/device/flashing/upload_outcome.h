// What a finished upload means, judged from its exit code and its log.
#pragma once

#include <QString>
#include <QStringView>

#include "upload_job.h"

namespace nemora {

// Reads the uploader's log as it arrives and remembers which of the known
// phrases it holds. The phrases never span a line, so the log is looked at
// line by line and never kept whole. The lines in which the uploader echoes
// a file or port name ("System wide configuration file is …", "User
// configuration file is …", "Using Port …") are left out of the search for
// "error": a user's home folder may well be called so. The other phrases are
// looked for in every line.
//
// The read-back's verdict is avrdude's own line for a flash that differs from
// the file; a warning of its own with similar words ("avr_verify() warning:
// verification mismatch") also precedes mismatches that avrdude forgives,
// such as those in read-only areas, and does not count.
class UploadLogScanner {
 public:
  void feed(QStringView text);

  // The outcome for the exit code of the uploader, once the whole log has
  // been fed. The first matching rule wins; the phrases are case-sensitive.
  // A mismatch wins over every other rule: avrdude reports it with exit
  // code 1, and it must never read as another failure, let alone success.
  UploadOutcome outcome(int exitCode);

 private:
  void scanLine(QStringView line);

  QString partialLine_;
  bool connectionLost_ = false;
  bool oldUploader_ = false;
  bool notResponding_ = false;
  bool error_ = false;
  bool verifyMismatch_ = false;
};

// The line that avrdude 7.1 prints when the flash that it read back differs
// from the file (its exit code is then 1).
inline constexpr char16_t kVerifyMismatchLine[] = u"avrdude do_op() error: verification mismatch";

// The outcome of a whole log.
UploadOutcome classifyUpload(int exitCode, const QString& log);

// The outcome's name where programs read it (the command-line updater's
// events and records), such as "succeeded" or "connectionLost".
QString outcomeName(UploadOutcome outcome);

// Why the write ended so, in English, for those who read the result outside
// the wizard: the outcome's reason, and why the uploader was stopped when it
// was.
QString outcomeReason(const UploadResult& result);

}  // namespace nemora
