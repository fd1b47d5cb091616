#include "upload_outcome.h"

#include <algorithm>

#include "log_lines.h"

namespace nemora {

namespace {

bool echoesAName(QStringView line) {
  static const QStringView kEchoes[] = {u"System wide configuration file is ",
                                        u"User configuration file is ", u"Using Port"};
  // Indented as avrdude prints them, and ending in "\r" on Windows.
  const QStringView text = line.trimmed();
  // Only the start of the line counts: an error message that quotes one of these phrases further
  // along is still searched for "error".
  return std::any_of(std::begin(kEchoes), std::end(kEchoes),
                     [text](QStringView echo) { return text.startsWith(echo); });
}

}  // namespace

void UploadLogScanner::feed(QStringView text) {
  scanFinishedLines(partialLine_, text, [this](QStringView line) {
    scanLine(line);
    return true;
  });
}

void UploadLogScanner::scanLine(QStringView line) {
  connectionLost_ = connectionLost_ || line.contains(u"Device not configured");
  oldUploader_ = oldUploader_ || line.contains(u"protocol expects sync byte 0x14 but got 0x6d");
  notResponding_ = notResponding_ || line.contains(u"programmer is not responding");
  error_ = error_ || (line.contains(u"error") && !echoesAName(line));
  verifyMismatch_ = verifyMismatch_ || line.contains(kVerifyMismatchLine);
}

UploadOutcome UploadLogScanner::outcome(int exitCode) {
  scanLine(partialLine_);
  partialLine_.clear();
  if (verifyMismatch_) return UploadOutcome::VerifyMismatch;
  if (exitCode != 0) return UploadOutcome::ExitedWithError;
  if (connectionLost_) return UploadOutcome::ConnectionLost;
  if (oldUploader_) return UploadOutcome::OldUploader;
  if (notResponding_) return UploadOutcome::NotResponding;
  if (!error_) return UploadOutcome::Succeeded;
  return UploadOutcome::ErrorInLog;
}

UploadOutcome classifyUpload(int exitCode, const QString& log) {
  UploadLogScanner scanner;
  scanner.feed(log);
  return scanner.outcome(exitCode);
}

QString outcomeName(UploadOutcome outcome) {
  switch (outcome) {
    case UploadOutcome::NoPort:
      return QStringLiteral("noPort");
    case UploadOutcome::NotStarted:
      return QStringLiteral("notStarted");
    case UploadOutcome::ExitedWithError:
      return QStringLiteral("exitedWithError");
    case UploadOutcome::ConnectionLost:
      return QStringLiteral("connectionLost");
    case UploadOutcome::OldUploader:
      return QStringLiteral("oldUploader");
    case UploadOutcome::NotResponding:
      return QStringLiteral("notResponding");
    case UploadOutcome::Succeeded:
      return QStringLiteral("succeeded");
    case UploadOutcome::VerifyMismatch:
      return QStringLiteral("verifyMismatch");
    case UploadOutcome::ErrorInLog:
      break;
  }
  return QStringLiteral("errorInLog");
}

QString outcomeReason(const UploadResult& result) {
  // Only a read-back gives the result a verification: what failed then was
  // the reading, not the write.
  const bool readBack = result.verification != Verification::NotRun;
  const QString outcome = [&result, readBack] {
    switch (result.outcome) {
      case UploadOutcome::NoPort:
        return QStringLiteral("There was no port to write to.");
      case UploadOutcome::NotStarted:
        return QStringLiteral("No uploader could be started.");
      case UploadOutcome::ExitedWithError:
        return QStringLiteral("The uploader exited with an error.");
      case UploadOutcome::ConnectionLost:
        return QStringLiteral("The USB connection to the device was lost.");
      case UploadOutcome::OldUploader:
        return QStringLiteral("The uploader is too old for the device's bootloader.");
      case UploadOutcome::NotResponding:
        return QStringLiteral("The device does not respond.");
      case UploadOutcome::Succeeded:
        return result.verification == Verification::Passed
                   ? QStringLiteral("The firmware was written and verified.")
                   : QStringLiteral("The firmware was written.");
      case UploadOutcome::VerifyMismatch:
        return QStringLiteral("The flash read back differs from the firmware.");
      case UploadOutcome::ErrorInLog:
        break;
    }
    return readBack ? QStringLiteral("An error occurred while reading back.")
                    : QStringLiteral("An error occurred while writing.");
  }();
  if (!result.stoppedBecause) return outcome;
  switch (*result.stoppedBecause) {
    case UploaderStop::Silent:
      return outcome + QStringLiteral(" The uploader said nothing for too long and was stopped.");
    case UploaderStop::NeverBeganWriting:
      return outcome +
             (readBack
                  ? QStringLiteral(" The uploader had not begun reading back in time and was "
                                   "stopped.")
                  : QStringLiteral(" The uploader had not begun writing in time and was stopped."));
    case UploaderStop::PortGone:
      break;
  }
  return outcome + QStringLiteral(" The device's port went away, and the uploader was stopped.");
}

}  // namespace nemora
