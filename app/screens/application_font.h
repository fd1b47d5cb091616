// One font family for Latin and Japanese text, so that no character is drawn
// as a box.
#pragma once

#include <QString>

class QApplication;

namespace nemora {

// The CJK font that the set-up installs (fonts-ipaexfont-gothic).
inline const QString kApplicationFontFamily = QStringLiteral("IPAexGothic");

// Makes kApplicationFontFamily the application's font. Throws when the
// family is not installed.
void applyApplicationFont(QApplication& application);

}  // namespace nemora
