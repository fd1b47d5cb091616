#include "application_font.h"

#include <QApplication>
#include <QDir>
#include <QFontDatabase>

#include "diagnostics.h"

namespace nemora {

namespace {

// The family of the bundle's font, registered from its file; empty when the
// file is missing or not a font.
QString registerBundledFont(const tessel::AssetBundle& bundle) {
  const int id =
      QFontDatabase::addApplicationFont(QDir(bundle.root()).filePath(kApplicationFontKey));
  const QStringList families = QFontDatabase::applicationFontFamilies(id);
  if (families.isEmpty()) return {};
  return families.contains(kApplicationFontFamily) ? kApplicationFontFamily : families.first();
}

QString installedJapaneseFamily() {
  const QStringList families = QFontDatabase::families(QFontDatabase::Japanese);
  return families.contains(kApplicationFontFamily) ? kApplicationFontFamily : families.value(0);
}

}  // namespace

QString applyApplicationFont(QApplication& application, const tessel::AssetBundle& bundle) {
  QString family = registerBundledFont(bundle);
  if (family.isEmpty()) {
    family = installedJapaneseFamily();
    debugLine(QStringLiteral("The font %1 of the asset bundle could not be registered; %2")
                  .arg(kApplicationFontKey,
                       family.isEmpty()
                           ? QStringLiteral("no installed font has Japanese glyphs")
                           : QStringLiteral("using the installed font %1 instead").arg(family)));
  }
  if (family.isEmpty()) return application.font().family();
  QFont font = application.font();
  font.setFamilies({family});
#ifndef Q_OS_WIN
  // The outlines as they are, unhinted, as on macOS. FreeType would otherwise
  // run its auto-hinter over the Japanese font for every size the wizard
  // uses, which costs the first frame milliseconds and a megabyte, and gains
  // kanji and kana little. (On Windows the preference would change the font
  // engine, so the system's default stays.)
  font.setHintingPreference(QFont::PreferNoHinting);
#endif
  application.setFont(font);
  return family;
}

}  // namespace nemora
