#include "details_switch.h"

#include <QPainter>

#include "screens_accessibility.h"

namespace nemora {

namespace {

constexpr int kTrackWidth = 52;
constexpr int kTrackHeight = 32;
constexpr qreal kThumbOn = 24;
constexpr qreal kThumbOff = 16;
// Room around the track for the focus ring: a gap of 2, the ring 2 wide and
// a pixel for its smoothed edge.
constexpr int kMargin = 5;
constexpr qreal kRingOffset = 3;
constexpr qreal kRingWidth = 2;

}  // namespace

DetailsSwitch::DetailsSwitch(QWidget* parent) : QAbstractButton(parent) {
  installScreensAccessibility();
  setCheckable(true);
  setFocusPolicy(Qt::StrongFocus);
  setCursor(Qt::PointingHandCursor);
  setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

QSize DetailsSwitch::sizeHint() const {
  return {kTrackWidth + 2 * kMargin, kTrackHeight + 2 * kMargin};
}

void DetailsSwitch::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  const QColor accent = palette().color(QPalette::Highlight);
  const QColor outline(0x79, 0x74, 0x7E);
  const QRectF track(kMargin, (height() - kTrackHeight) / 2.0, kTrackWidth, kTrackHeight);
  const qreal radius = kTrackHeight / 2.0;
  const bool on = isChecked();
  qreal opacity = isEnabled() ? 1.0 : 0.38;
  painter.setOpacity(opacity);

  // Keyboard focus: a ring around the track with a gap of the background
  // between them, so that it stands out whether the switch is on or off.
  if (hasFocus()) {
    painter.setPen(QPen(accent, kRingWidth));
    painter.setBrush(Qt::NoBrush);
    const QRectF ring = track.adjusted(-kRingOffset, -kRingOffset, kRingOffset, kRingOffset);
    painter.drawRoundedRect(ring, radius + kRingOffset, radius + kRingOffset);
  }
  if (on) {
    painter.setPen(Qt::NoPen);
    painter.setBrush(accent);
  } else {
    painter.setPen(QPen(outline, 2));
    painter.setBrush(QColor(0xE7, 0xE0, 0xEC));
  }
  painter.drawRoundedRect(on ? track : track.adjusted(1, 1, -1, -1), radius, radius);

  const qreal thumb = on ? kThumbOn : kThumbOff;
  const qreal centreX = on ? track.right() - radius : track.left() + radius;
  const QRectF thumbRect(centreX - thumb / 2, track.center().y() - thumb / 2, thumb, thumb);
  painter.setPen(Qt::NoPen);
  painter.setBrush(on ? QColor(Qt::white) : outline);
  painter.drawEllipse(thumbRect);
}

}  // namespace nemora
