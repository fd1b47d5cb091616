#include "wizard_button.h"

#include <QPainter>
#include <QPainterPath>

#include "theme.h"

namespace nemora {

namespace {

constexpr int kHeight = 40;
constexpr int kPadding = 24;
constexpr int kMinWidth = 64;
constexpr qreal kBorderWidth = 2.0;
// The focus ring: its width, and the space between it and the button's edge
// (or Back's border).
constexpr qreal kRingWidth = 2.0;
constexpr qreal kRingGap = 2.0;

// The disabled look: the label and outline fade, a filled button turns grey.
QColor disabledFill() { return QColor(0, 0, 0, 31); }

}  // namespace

WizardButton::WizardButton(Kind kind, const QString& label, QWidget* parent)
    : QPushButton(label, parent), kind_(kind) {
  setFont(textFont(kControlTextSize, true));
  setCursor(Qt::PointingHandCursor);
  setAttribute(Qt::WA_Hover);
  // Enter presses the focused button, as in a dialog.
  setAutoDefault(true);
  setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

QSize WizardButton::sizeHint() const {
  const int labelWidth = fontMetrics().horizontalAdvance(text());
  return {std::max(kMinWidth, labelWidth + 2 * kPadding), kHeight};
}

void WizardButton::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  const bool enabled = isEnabled();
  const QColor teal = primaryColor();
  const qreal inset = kind_ == Kind::Outlined ? kBorderWidth / 2 : 0;
  const QRectF shape = QRectF(rect()).adjusted(inset, inset, -inset, -inset);
  const qreal radius = shape.height() / 2;

  QColor label;
  switch (kind_) {
    case Kind::Filled:
      painter.setPen(Qt::NoPen);
      painter.setBrush(enabled ? teal : disabledFill());
      painter.drawRoundedRect(shape, radius, radius);
      label = enabled ? QColor(Qt::white) : fadedColor();
      break;
    case Kind::Outlined:
      painter.setPen(QPen(enabled ? teal : fadedColor(), kBorderWidth));
      painter.setBrush(Qt::white);
      painter.drawRoundedRect(shape, radius, radius);
      label = enabled ? teal : fadedColor();
      break;
    case Kind::Text:
      label = enabled ? teal : fadedColor();
      break;
  }

  // Hover and press show as a light overlay in the label's colour.
  int overlay = 0;
  if (enabled && isDown())
    overlay = 40;
  else if (enabled && underMouse())
    overlay = 20;
  if (overlay > 0) {
    QColor tint = label;
    tint.setAlpha(overlay);
    painter.setPen(Qt::NoPen);
    painter.setBrush(tint);
    painter.drawRoundedRect(shape, radius, radius);
  }

  // Keyboard focus shows as a ring inside the edge, in the label's colour:
  // it stands out against the fill on both of its sides, and the button
  // keeps its size and outline.
  if (enabled && hasFocus()) {
    const qreal edge = (kind_ == Kind::Outlined ? kBorderWidth / 2 : 0) + kRingGap + kRingWidth / 2;
    const QRectF ring = shape.adjusted(edge, edge, -edge, -edge);
    painter.setPen(QPen(label, kRingWidth));
    painter.setBrush(Qt::NoBrush);
    painter.drawRoundedRect(ring, ring.height() / 2, ring.height() / 2);
  }

  painter.setPen(label);
  painter.setFont(font());
  painter.drawText(rect(), Qt::AlignCenter, text());
}

}  // namespace nemora
