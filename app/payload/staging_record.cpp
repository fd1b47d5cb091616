#include "staging_record.h"

#include <QCryptographicHash>
#include <algorithm>

#include "file_system_error.h"
#include "output_file.h"

namespace nemora {

QByteArray contentDigest(QByteArrayView bytes) {
  return QCryptographicHash::hash(bytes, QCryptographicHash::Sha256);
}

void checkStagedFile(const UploaderLayout& layout, const StagingRecord& record,
                     const QString& name) {
  checkFileHoldsStaged(layout.pathOf(name), record, name);
}

void checkFileHoldsStaged(const QString& path, const StagingRecord& record, const QString& name) {
  const auto written = std::find_if(record.cbegin(), record.cend(),
                                    [&name](const WrittenFile& file) { return file.name == name; });
  if (written == record.cend()) {
    throw FileSystemError(QStringLiteral("\"%1\" was not written by this run's staging").arg(path));
  }
  if (contentDigest(readOwnRegularFile(path)) != written->sha256) {
    throw FileSystemError(QStringLiteral("\"%1\" has changed since it was staged").arg(path));
  }
}

}  // namespace nemora
