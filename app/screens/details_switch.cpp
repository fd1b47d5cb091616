#include "details_switch.h"

#include <QPainter>

#include "screens_accessibility.h"

namespace nemora {

namespace {

constexpr int kTrackWidth = 52;
constexpr int kTrackHeight = 32;
constexpr qreal kThumbOn = 24;
constexpr qreal kThumbOff = 16;

}  // namespace

DetailsSwitch::DetailsSwitch(QWidget* parent) : QAbstractButton(parent) {
  installScreensAccessibility();
  setCheckable(true);
  setFocusPolicy(Qt::StrongFocus);
  setCursor(Qt::PointingHandCursor);
  setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

QSize DetailsSwitch::sizeHint() const { return {kTrackWidth + 4, kTrackHeight + 4}; }

void DetailsSwitch::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  const QColor accent = palette().color(QPalette::Highlight);
  const QColor outline(0x79, 0x74, 0x7E);
  const QRectF track(2, (height() - kTrackHeight) / 2.0, kTrackWidth, kTrackHeight);
  const qreal radius = kTrackHeight / 2.0;
  const bool on = isChecked();
  qreal opacity = isEnabled() ? 1.0 : 0.38;
  painter.setOpacity(opacity);

  if (hasFocus()) {
    QColor ring = accent;
    ring.setAlpha(60);
    painter.setPen(Qt::NoPen);
    painter.setBrush(ring);
    painter.drawRoundedRect(track.adjusted(-2, -2, 2, 2), radius + 2, radius + 2);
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
