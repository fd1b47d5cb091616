#include "log_box.h"

#include <QEvent>
#include <QPainter>

#include "log_view.h"
#include "screens_accessibility.h"
#include "theme.h"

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
  view_->installEventFilter(this);
}

bool LogBox::eventFilter(QObject* watched, QEvent* event) {
  if (watched == view_ && (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut)) {
    update();
  }
  return QWidget::eventFilter(watched, event);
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
  painter.setBrush(Qt::NoBrush);
  // The border is the log's focus ring: the grey line is too faint to show
  // focus, teal stands out against the white on both sides.
  if (view_->hasFocus()) {
    painter.setPen(QPen(primaryColor(), 2));
    painter.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), kRadius, kRadius);
    return;
  }
  painter.setPen(QPen(QColor(0x9E, 0x9E, 0x9E), 1));
  painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), kRadius, kRadius);
}

}  // namespace nemora
