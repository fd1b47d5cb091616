/*
 * Shows a step's header: a progress ring with a label over its middle, and the header text beside
 * it. StepHeader passes the ratio, step number and text down to its two children, which hold them.
 * Setting the text does not announce it, so setHeaderText() has to come before
 * announceHeaderText().
 */
#include "step_header.h"

#include <QAccessible>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <cmath>

#include "screens_accessibility.h"
#include "text_label.h"
#include "theme.h"
#include "wizard_texts.h"
#include "write_progress.h"

namespace nemora {

namespace {

constexpr int kRingSize = 70;
constexpr qreal kStrokeWidth = 4;

}  // namespace

ProgressRing::ProgressRing(QWidget* parent)
    : QWidget(parent), label_(new TextLabel(QString(), textFont(kRingLabelSize), this)) {
  installScreensAccessibility();
  setFixedSize(kRingSize, kRingSize);
  label_->setWordWrap(false);
  label_->setAlignment(Qt::AlignCenter);
  auto* layout = new QHBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(label_);
  // setStepNumber() returns early for an empty number, the value it starts with, so the label gets
  // its first text here.
  label_->setText(labelText());
}

void ProgressRing::setRatio(double ratio) {
  if (ratio == ratio_) return;
  ratio_ = ratio;
  update();
}

void ProgressRing::setStepNumber(const QString& stepNumber) {
  if (stepNumber == stepNumber_) return;
  stepNumber_ = stepNumber;
  label_->setText(labelText());
}

double ProgressRing::shownRatio() const {
  // The flashing job can push the value past 1; that is drawn as a full ring.
  return shownProgressRatio(ratio_);
}

QString ProgressRing::labelText() const { return texts::kRingLabel + stepNumber_; }

void ProgressRing::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  // A pen is centred on its path, so half the stroke would fall outside the widget. Moving in by 2
  // leaves a 66 x 66 path whose outer edge meets the 70 x 70 bounds.
  const qreal inset = kStrokeWidth / 2;
  const QRectF ring = QRectF(rect()).adjusted(inset, inset, -inset, -inset);

  QPen pen(QColor(0xE0, 0xE0, 0xE0), kStrokeWidth);
  // The pen's default square cap would lengthen the arc at both ends and overstate the progress.
  pen.setCapStyle(Qt::FlatCap);
  painter.setPen(pen);
  painter.drawEllipse(ring);

  const double shown = shownRatio();
  if (shown <= 0) return;
  pen.setColor(palette().color(QPalette::Highlight));
  painter.setPen(pen);
  // Below 1 the arc spans its share of 5760 sixteenths of a degree, negative for clockwise: 0.25
  // gives -1440, a quarter turn that ends at three o'clock.
  if (shown >= 1) {
    painter.drawEllipse(ring);
  } else {
    // Clockwise from twelve o'clock; Qt counts angles in 1/16 degree.
    painter.drawArc(ring, 90 * 16, -static_cast<int>(std::lround(shown * 360 * 16)));
  }
}

StepHeader::StepHeader(const QString& stepNumber, QWidget* parent)
    : QWidget(parent),
      ring_(new ProgressRing(this)),
      text_(new TextLabel(QString(), textFont(kHeaderTextSize, true), this)) {
  auto* layout = new QHBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(20);
  layout->addWidget(ring_);
  layout->addWidget(text_, 1);
  ring_->setStepNumber(stepNumber);
}

void StepHeader::setHeaderText(const QString& text) { text_->setTextIfChanged(text); }

QString StepHeader::headerText() const { return text_->text(); }

void StepHeader::announceHeaderText() {
  // Sent for the text label, not the header widget, because it is the label's name that has
  // changed.
  QAccessibleEvent event(text_, QAccessible::NameChanged);
  QAccessible::updateAccessibility(&event);
}

}  // namespace nemora
