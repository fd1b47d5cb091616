#include "scaled_down_text.h"

#include <QEvent>
#include <QFontMetricsF>
#include <QPainter>
#include <cmath>

#include "screens_accessibility.h"

namespace nemora {

ScaledDownText::ScaledDownText(QString text, const QFont& font, QWidget* parent)
    : QWidget(parent), text_(std::move(text)) {
  installScreensAccessibility();
  setFont(font);
  QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
  policy.setHeightForWidth(true);
  setSizePolicy(policy);
  measure();
}

void ScaledDownText::setText(const QString& text) {
  if (text == text_) return;
  text_ = text;
  measure();
}

void ScaledDownText::measure() {
  const QFontMetricsF metrics(font());
  const QStringList lines = text_.split(QLatin1Char('\n'));
  qreal widest = 0;
  for (const QString& line : lines) widest = std::max(widest, metrics.horizontalAdvance(line));
  natural_ = QSizeF(std::ceil(widest), std::ceil(metrics.lineSpacing() * lines.size()));
  updateGeometry();
  update();
}

qreal ScaledDownText::scaleFor(int width) const {
  if (natural_.width() <= 0 || width >= natural_.width()) return 1;
  return std::max<qreal>(width, 0) / natural_.width();
}

int ScaledDownText::heightForWidth(int width) const {
  return static_cast<int>(std::ceil(natural_.height() * scaleFor(width)));
}

QSize ScaledDownText::sizeHint() const { return natural_.toSize(); }

QSize ScaledDownText::minimumSizeHint() const { return {0, 0}; }

void ScaledDownText::changeEvent(QEvent* event) {
  if (event->type() == QEvent::FontChange) measure();
  QWidget::changeEvent(event);
}

void ScaledDownText::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::TextAntialiasing);
  painter.setFont(font());
  painter.setPen(palette().color(QPalette::WindowText));
  painter.scale(scale(), scale());
  const QFontMetricsF metrics(font());
  qreal y = metrics.ascent();
  for (const QString& line : text_.split(QLatin1Char('\n'))) {
    painter.drawText(QPointF(0, y), line);
    y += metrics.lineSpacing();
  }
}

}  // namespace nemora
