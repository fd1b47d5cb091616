#include "log_font.h"

#include <QFontDatabase>
#include <QFontInfo>
#include <QStringList>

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
  return fixedPitchFamily(hinted);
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
