// The colours and text styles that the screens share.
#pragma once

#include <QColor>
#include <QFont>
#include <QPalette>

namespace nemora {

// The theme's primary colour; the wizard's buttons use it too.
inline constexpr QRgb kPrimaryRgb = 0xFF377A8A;
inline QColor primaryColor() { return QColor::fromRgba(kPrimaryRgb); }

// Text and marks that are not in use: inactive steps, disabled buttons.
inline QColor fadedColor() { return QColor(0, 0, 0, 97); }

// The toolkit's default palette with only the primary colour replaced.
QPalette themedPalette(QPalette base);

// A text style of the screens: size in logical pixels, weight 700 when bold.
QFont textFont(int pixelSize, bool bold = false);

inline constexpr int kBodyTextSize = 24;
inline constexpr int kHeaderTextSize = 30;
inline constexpr int kRingLabelSize = 18;
inline constexpr int kIntroductionTextSize = 49;
// The toolkit's standard sizes for labels of buttons and the step bar.
inline constexpr int kControlTextSize = 14;

}  // namespace nemora
