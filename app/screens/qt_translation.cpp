/*
 * Tries the folders in order and hands the first catalogue that loads to the application; when
 * none loads, nothing is installed.
 */
#include "qt_translation.h"

#include <QCoreApplication>
#include <QDir>
#include <QLibraryInfo>
#include <QTranslator>
#include <memory>

#include "diagnostics.h"

namespace nemora {

QStringList qtTranslationFolders() {
  QStringList folders{
      QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("translations")),
      QLibraryInfo::path(QLibraryInfo::TranslationsPath)};
  // Both paths can name the same folder; the first entry stays, so the search order holds.
  folders.removeDuplicates();
  return folders;
}

QString installQtJapaneseTranslation(QCoreApplication& application) {
  const QStringList folders = qtTranslationFolders();
  for (const QString& folder : folders) {
    auto translator = std::make_unique<QTranslator>(&application);
    if (!translator->load(kQtJapaneseCatalogue, folder)) continue;
    const QString loaded = translator->filePath();
    // installTranslator() takes no ownership: after release() the application deletes the
    // translator as its parent. One that failed to load goes with its unique_ptr.
    application.installTranslator(translator.release());
    return loaded;
  }
  debugLine(QStringLiteral("Qt's Japanese texts (%1) were found in none of: %2")
                .arg(kQtJapaneseCatalogue, folders.join(QStringLiteral(", "))));
  return {};
}

}  // namespace nemora
