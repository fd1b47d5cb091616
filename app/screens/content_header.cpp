/*
 * Draws a step's progress ring and header text from one map of named values. _ContentHeader hands
 * the map on to its _Indicator and takes the header text from it for itself. Both constructors end
 * in setData(), so the first fill and later updates take the same path.
 */
#include "content_header.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <cmath>

#include "screens_accessibility.h"
#include "text_label.h"
#include "theme.h"

namespace nemora {

namespace {

constexpr int kRingSize = 70;
constexpr qreal kStrokeWidth = 4;

}  // namespace

_Indicator::_Indicator(const QVariantMap& data, QWidget* parent)
    : QWidget(parent), label_(new TextLabel(QString(), textFont(kRingLabelSize), this)) {
  installScreensAccessibility();
  setFixedSize(kRingSize, kRingSize);
  // Only the line break in labelText() may split the label.
  label_->setWordWrap(false);
  label_->setAlignment(Qt::AlignCenter);
  auto* layout = new QHBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(label_);
  setData(data);
}

// An entry that the map lacks reads as 0 or as empty text. Comparing first spares a repaint when
// the value is the same.
void _Indicator::setData(const QVariantMap& data) {
  const double ratio = data.value(QStringLiteral("circleRatio")).toDouble();
  const QString stepNum = data.value(QStringLiteral("stepNum")).toString();
  if (ratio != ratio_) {
    ratio_ = ratio;
    update();
  }
  if (stepNum != stepNum_) {
    stepNum_ = stepNum;
    label_->setText(labelText());
  }
}

// The negated test also turns NaN into 0, which a plain "ratio_ <= 0" would let through.
double _Indicator::shownRatio() const {
  // The flashing job can push the value past 1; that is drawn as a full ring.
  if (!(ratio_ > 0)) return 0;
  return std::min(ratio_, 1.0);
}

QString _Indicator::labelText() const { return QStringLiteral("STEP\n") + stepNum_; }

void _Indicator::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  // The pen is centred on the outline, so half its width would fall outside the widget. An inset
  // of 2 makes the outline 66 wide and puts the stroke's outer edge at 70.
  const qreal inset = kStrokeWidth / 2;
  const QRectF ring = QRectF(rect()).adjusted(inset, inset, -inset, -inset);

  QPen pen(QColor(0xE0, 0xE0, 0xE0), kStrokeWidth);
  // Qt's default square cap would lengthen the arc by half the pen width at both ends.
  pen.setCapStyle(Qt::FlatCap);
  painter.setPen(pen);
  painter.drawEllipse(ring);

  // The grey ring stays as the track below the coloured part. A ratio of 0.25 gives a span of
  // -1440, a quarter turn that ends at three o'clock.
  const double shown = shownRatio();
  if (shown <= 0) return;
  pen.setColor(palette().color(QPalette::Highlight));
  painter.setPen(pen);
  if (shown >= 1) {
    painter.drawEllipse(ring);
  } else {
    // Clockwise from twelve o'clock; Qt counts angles in 1/16 degree.
    painter.drawArc(ring, 90 * 16, -static_cast<int>(std::lround(shown * 360 * 16)));
  }
}

_ContentHeader::_ContentHeader(const QVariantMap& data, QWidget* parent)
    : QWidget(parent),
      indicator_(new _Indicator(data, this)),
      text_(new TextLabel(QString(), textFont(kHeaderTextSize, true), this)) {
  auto* layout = new QHBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(20);
  layout->addWidget(indicator_);
  layout->addWidget(text_, 1);
  setData(data);
}

void _ContentHeader::setData(const QVariantMap& data) {
  indicator_->setData(data);
  const QString text = data.value(QStringLiteral("headerText")).toString();
  text_->setTextIfChanged(text);
}

QString _ContentHeader::headerText() const { return text_->text(); }

}  // namespace nemora
