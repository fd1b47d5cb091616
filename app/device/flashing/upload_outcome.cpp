#include "upload_outcome.h"

#include <algorithm>

namespace nemora {

namespace {

bool echoesAName(QStringView line) {
  static const QStringView kEchoes[] = {u"System wide configuration file is ",
                                        u"User configuration file is ", u"Using Port"};
  // Indented as avrdude prints them, and ending in "\r" on Windows.
  const QStringView text = line.trimmed();
  return std::any_of(std::begin(kEchoes), std::end(kEchoes),
                     [text](QStringView echo) { return text.startsWith(echo); });
}

}  // namespace

void UploadLogScanner::feed(QStringView text) {
  qsizetype start = 0;
  for (qsizetype end = text.indexOf(u'\n'); end >= 0; end = text.indexOf(u'\n', start)) {
    if (partialLine_.isEmpty()) {
      scanLine(text.sliced(start, end - start));
    } else {
      partialLine_ += text.sliced(start, end - start);
      scanLine(partialLine_);
      partialLine_.clear();
    }
    start = end + 1;
  }
  partialLine_ += text.sliced(start);
}

void UploadLogScanner::scanLine(QStringView line) {
  connectionLost_ = connectionLost_ || line.contains(u"Device not configured");
  oldUploader_ = oldUploader_ || line.contains(u"protocol expects sync byte 0x14 but got 0x6d");
  notResponding_ = notResponding_ || line.contains(u"programmer is not responding");
  error_ = error_ || (line.contains(u"error") && !echoesAName(line));
}

UploadOutcome UploadLogScanner::outcome(int exitCode) {
  scanLine(partialLine_);
  partialLine_.clear();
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

}  // namespace nemora
