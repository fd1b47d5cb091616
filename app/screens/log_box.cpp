#include "log_box.h"

#include <QPainter>

#include "log_view.h"
#include "screens_accessibility.h"

namespace nemora {

namespace {

constexpr int kWidth = 800;
constexpr qreal kRadius = 4;

}  // namespace

LogBox::LogBox(QWidget* parent) : QWidget(parent), view_(new LogView(this)) {
  installScreensAccessibility();
  setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
  setMaximumWidth(kWidth);
  // Placed by hand rather than by a layout: showing or hiding the view then
  // asks nothing of the layouts around the box, so nothing there moves.
  view_->setVisible(false);
}

void LogBox::resizeEvent(QResizeEvent*) {
  // Inside the border, with room for the rounded corners.
  view_->setGeometry(rect().adjusted(4, 4, -2, -4));
}

QSize LogBox::sizeHint() const { return {kWidth, height()}; }

QSize LogBox::minimumSizeHint() const { return {0, height()}; }

void LogBox::setBoxHeight(int height) {
  if (minimumHeight() == height && maximumHeight() == height) return;
  setFixedHeight(height);
}

void LogBox::setShown(bool shown) {
  if (shown == shown_) return;
  shown_ = shown;
  view_->setVisible(shown);
  update();
}

void LogBox::paintEvent(QPaintEvent*) {
  if (!shown_) return;
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(QPen(QColor(0x9E, 0x9E, 0x9E), 1));
  painter.setBrush(Qt::NoBrush);
  painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), kRadius, kRadius);
}

}  // namespace nemora
