/*
 * Lays out and paints the step bar and reports clicks on it. StepBar makes one item per title,
 * spreads them with stretches and draws the joining lines in the gaps, while setCurrentStep()
 * turns the step index into each item's two flags. A click only travels up as a signal, tapped()
 * and then stepTapped(); the flags stay as they are until setCurrentStep() is called.
 */
#include "step_bar.h"

#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>

#include "screens_accessibility.h"
#include "theme.h"

namespace nemora {

namespace {

constexpr int kCircle = 24;
constexpr int kTitleGap = 8;
constexpr int kBarHeight = 72;
constexpr int kConnectorGap = 8;

}  // namespace

StepBarItem::StepBarItem(int index, QString title, QWidget* parent)
    : QWidget(parent), index_(index), title_(std::move(title)) {
  installScreensAccessibility();
  setFont(textFont(kControlTextSize));
  setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void StepBarItem::setStatus(bool active, bool current) {
  if (active == active_ && current == current_) return;
  active_ = active;
  current_ = current;
  update();
}

QSize StepBarItem::sizeHint() const {
  QFont titleFont = font();
  // Measured in bold even while the title is drawn in normal weight, so the item has room for it
  // and keeps its width when its step becomes current.
  titleFont.setWeight(QFont::Bold);
  const int titleWidth = QFontMetrics(titleFont).horizontalAdvance(title_);
  return {kCircle + kTitleGap + titleWidth, kCircle};
}

void StepBarItem::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  const QRectF circle(0, (height() - kCircle) / 2.0, kCircle, kCircle);
  painter.setPen(Qt::NoPen);
  painter.setBrush(active_ ? palette().color(QPalette::Highlight) : fadedColor());
  painter.drawEllipse(circle);

  QFont numberFont = font();
  numberFont.setPixelSize(12);
  painter.setFont(numberFont);
  painter.setPen(Qt::white);
  painter.drawText(circle, Qt::AlignCenter, number());

  QFont titleFont = font();
  if (current_) titleFont.setWeight(QFont::Bold);
  painter.setFont(titleFont);
  painter.setPen(active_ ? palette().color(QPalette::WindowText) : fadedColor());
  const QRectF titleRect(kCircle + kTitleGap, 0, width() - kCircle - kTitleGap, height());
  painter.drawText(titleRect, Qt::AlignLeft | Qt::AlignVCenter, title_);
}

void StepBarItem::mouseReleaseEvent(QMouseEvent* event) {
  // A release outside the item emits nothing, so a press can be taken back by dragging away.
  if (rect().contains(event->position().toPoint())) emit tapped(index_);
}

StepBar::StepBar(const QStringList& titles, QWidget* parent) : QWidget(parent) {
  installScreensAccessibility();
  setFixedHeight(kBarHeight);
  auto* layout = new QHBoxLayout(this);
  layout->setContentsMargins(24, 0, 24, 0);
  layout->setSpacing(0);
  for (int i = 0; i < titles.size(); ++i) {
    if (i > 0) layout->addStretch(1);
    auto* item = new StepBarItem(i, titles[i], this);
    connect(item, &StepBarItem::tapped, this, &StepBar::stepTapped);
    items_.append(item);
    layout->addWidget(item);
  }
}

void StepBar::setCurrentStep(int step) {
  // With step 2 of four, items 0 and 1 are active, item 2 is active and current, and item 3 is
  // neither.
  for (auto* item : items_) item->setStatus(step >= item->index(), step == item->index());
}

void StepBar::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setPen(QPen(QColor(0xBD, 0xBD, 0xBD), 1));
  const int y = height() / 2;
  for (int i = 1; i < items_.size(); ++i) {
    // Reads the places the layout gave the items. An item at x 24 and 100 wide has right() 123, so
    // its line starts at 131; if the next item begins at 300, the line ends at 292. Where the gap
    // leaves no room, none is drawn.
    const int from = items_[i - 1]->geometry().right() + kConnectorGap;
    const int to = items_[i]->geometry().left() - kConnectorGap;
    if (to > from) painter.drawLine(from, y, to, y);
  }
}

}  // namespace nemora
