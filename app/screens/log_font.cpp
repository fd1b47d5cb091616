#include "log_font.h"

#include <QFontDatabase>
#include <QFontInfo>
#include <QStringList>
#include <algorithm>

namespace nemora {

namespace {

// The family that the font matcher really uses for font, when that one has
// fixed pitch.
QString fixedPitchFamily(const QFont& font) {
  const QFontInfo used(font);
  return used.fixedPitch() ? used.family() : QString();
}

QString monospacedFamily() {
  QString family = fixedPitchFamily(QFontDatabase::systemFont(QFontDatabase::FixedFont));
  if (!family.isEmpty()) return family;
  QFont hinted(QStringLiteral("monospace"));
  hinted.setStyleHint(QFont::Monospace);
  family = fixedPitchFamily(hinted);
  if (!family.isEmpty()) return family;
  // Wine without Windows' fonts has no Courier New, Qt's fixed font there,
  // and matches both requests with a proportional serif font; an installed
  // monospaced family (the Linux host's, through Wine) is better than that.
  const QStringList installed = QFontDatabase::families(QFontDatabase::Latin);
  const auto found = std::find_if(installed.begin(), installed.end(), [](const QString& name) {
    return QFontDatabase::isFixedPitch(name) && QFontDatabase::isSmoothlyScalable(name) &&
           !QFontDatabase::isPrivateFamily(name);
  });
  return found == installed.end() ? QString() : *found;
}

}  // namespace

QFont logFont(const QFont& base) {
  QFont font = base;
  QStringList families = base.families();
  if (families.isEmpty()) families << base.family();
  const QString monospaced = monospacedFamily();
  if (!monospaced.isEmpty()) {
    families.removeAll(monospaced);
    families.prepend(monospaced);
  }
  font.setFamilies(families);
  font.setStyleHint(QFont::Monospace);
  return font;
}

}  // namespace nemora
