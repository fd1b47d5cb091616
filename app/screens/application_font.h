// One font family for Latin and Japanese text, so that no character is drawn
// as a box. The program carries its Japanese font in the asset bundle: no
// system needs one installed.
#pragma once

#include <QString>

#include "tessel/app.h"

class QApplication;

namespace nemora {

// The bundle's Japanese font (IPAexGothic, from fonts-ipaexfont-gothic), and
// the family that it registers.
inline const QString kApplicationFontKey = QStringLiteral("assets/fonts/ipaexg.ttf");
inline const QString kApplicationFontFamily = QStringLiteral("IPAexGothic");

// Registers the bundle's font and makes it the application's font. When it
// cannot be registered, an installed family with Japanese glyphs takes its
// place, and without one the toolkit's default font stays; either way a
// DEBUG line says so. It never fails: the wizard shows with the font there
// is. Returns the family that the application's font asks for.
QString applyApplicationFont(QApplication& application, const tessel::AssetBundle& bundle);

}  // namespace nemora
