/*
 * Draws text without wrapping, at its natural size where the width allows and shrunk evenly where
 * it does not. The natural size is measured once and kept until the text or font changes; the
 * height for a given width derives from it.
 */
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
}

void ScaledDownText::setText(const QString& text) {
  if (text == text_) return;
  text_ = text;
  textOrFontChanged();
}

void ScaledDownText::textOrFontChanged() {
  // The old measure must go before updateGeometry(), which has layouts ask for the sizes again.
  natural_.reset();
  updateGeometry();
  update();
}

QSizeF ScaledDownText::naturalSize() const {
  if (!natural_) {
    const QFontMetricsF metrics(font());
    const QStringList lines = text_.split(QLatin1Char('\n'));
    qreal widest = 0;
    for (const QString& line : lines) widest = std::max(widest, metrics.horizontalAdvance(line));
    natural_ = QSizeF(std::ceil(widest), std::ceil(metrics.lineSpacing() * lines.size()));
  }
  return *natural_;
}

// With a natural size of 400 by 60, a width of 300 gives 0.75 and so a height of 45; a width of
// 500 gives 1, as text is not enlarged.
qreal ScaledDownText::scaleFor(int width) const {
  const qreal naturalWidth = naturalSize().width();
  if (naturalWidth <= 0 || width >= naturalWidth) return 1;
  return std::max<qreal>(width, 0) / naturalWidth;
}

int ScaledDownText::heightForWidth(int width) const {
  return static_cast<int>(std::ceil(naturalSize().height() * scaleFor(width)));
}

QSize ScaledDownText::sizeHint() const { return naturalSize().toSize(); }

// A zero minimum lets layouts make the widget narrower than its text.
QSize ScaledDownText::minimumSizeHint() const { return {0, 0}; }

void ScaledDownText::changeEvent(QEvent* event) {
  if (event->type() == QEvent::FontChange) textOrFontChanged();
  QWidget::changeEvent(event);
}

void ScaledDownText::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::TextAntialiasing);
  painter.setFont(font());
  painter.setPen(palette().color(QPalette::WindowText));
  // Coordinates below are in unscaled units, so the full-size font's metrics place the lines; y is
  // the baseline, as drawText() expects.
  painter.scale(scale(), scale());
  const QFontMetricsF metrics(font());
  qreal y = metrics.ascent();
  for (const QString& line : text_.split(QLatin1Char('\n'))) {
    painter.drawText(QPointF(0, y), line);
    y += metrics.lineSpacing();
  }
}

}  // namespace nemora
