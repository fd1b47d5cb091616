#include "application_font.h"

#include <QApplication>
#include <QFontDatabase>
#include <stdexcept>

namespace nemora {

void applyApplicationFont(QApplication& application) {
  if (!QFontDatabase::families().contains(kApplicationFontFamily)) {
    throw std::runtime_error(
        QStringLiteral("The font family %1 is not installed (package fonts-ipaexfont-gothic)")
            .arg(kApplicationFontFamily)
            .toStdString());
  }
  QFont font = application.font();
  font.setFamilies({kApplicationFontFamily});
  application.setFont(font);
}

}  // namespace nemora
