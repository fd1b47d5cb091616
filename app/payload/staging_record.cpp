#include "staging_record.h"

#include <QCryptographicHash>
#include <QDir>
#include <QRegularExpression>
#include <QSet>
#include <algorithm>

#include "file_system_error.h"
#include "output_file.h"

namespace nemora {

QByteArray contentDigest(QByteArrayView bytes) {
  return QCryptographicHash::hash(bytes, QCryptographicHash::Sha256);
}

std::unique_ptr<KeptFile> checkStagedFile(const UploaderLayout& layout,
                                          const StagingRecord& record, const QString& name) {
  return checkFileHoldsStaged(layout.pathOf(name), record, name);
}

std::unique_ptr<KeptFile> checkFileHoldsStaged(const QString& path, const StagingRecord& record,
                                               const QString& name) {
  const auto written = std::find_if(record.cbegin(), record.cend(),
                                    [&name](const WrittenFile& file) { return file.name == name; });
  if (written == record.cend()) {
    throw FileSystemError(QStringLiteral("\"%1\" was not written by this run's staging").arg(path));
  }
  std::unique_ptr<KeptFile> kept;
  if (contentDigest(readOwnRegularFile(path, kept)) != written->sha256) {
    throw FileSystemError(QStringLiteral("\"%1\" has changed since it was staged").arg(path));
  }
  return kept;
}

void checkUploaderFolderHoldsOnlyOurs(const UploaderLayout& layout, const StagingRecord& record) {
  const QString prefix = kUploaderFolderName + u'/';
  // Names as the folder lists them; Windows does not tell case apart.
  QSet<QString> ours;
  const auto expect = [&](const QString& name) {
    if (name.startsWith(prefix) && !name.mid(prefix.size()).contains(u'/')) {
      ours.insert(name.mid(prefix.size()).toCaseFolded());
    }
  };
  for (const WrittenFile& file : record) expect(file.name);
  expect(layout.configPlain);
  expect(layout.firmwarePlain);
  // A new file is written beside its target as ".<target>.new-<random hex>"
  // and then put in its place (output_file.h).
  static const QRegularExpression beingWritten(QStringLiteral("^\\.(.+)\\.new-[0-9a-f]+$"));
  // Explorer keeps the folder's view settings and thumbnails beside the
  // files of a folder that the user has opened; no program loads them.
  static const QSet<QString> explorerFiles{QStringLiteral("desktop.ini"),
                                           QStringLiteral("thumbs.db")};

  const QString folder = layout.pathOf(kUploaderFolderName);
  QDir listing(folder);
  listing.setFilter(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
  if (!listing.exists()) {
    throw FileSystemError(QStringLiteral("Cannot list \"%1\"").arg(folder));
  }
  for (const QString& entry : listing.entryList()) {
    const QString name = entry.toCaseFolded();
    if (ours.contains(name) || explorerFiles.contains(name)) continue;
    const QRegularExpressionMatch written = beingWritten.match(name);
    if (written.hasMatch() && ours.contains(written.captured(1))) continue;
    throw FileSystemError(
        QStringLiteral("\"%1\" was not put there by this run").arg(folder + u'/' + entry));
  }
}

}  // namespace nemora
