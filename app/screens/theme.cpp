#include "theme.h"

#include <QApplication>

namespace nemora {

QPalette themedPalette(QPalette base) {
  for (auto group : {QPalette::Active, QPalette::Inactive}) {
    base.setColor(group, QPalette::Highlight, primaryColor());
    base.setColor(group, QPalette::Link, primaryColor());
  }
  return base;
}

QFont textFont(int pixelSize, bool bold) {
  QFont font = QApplication::font();
  font.setPixelSize(pixelSize);
  font.setWeight(bold ? QFont::Bold : QFont::Normal);
  return font;
}

}  // namespace nemora
