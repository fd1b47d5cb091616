#include "step_page.h"

#include <QEvent>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

#include "step_header.h"
#include "theme.h"

namespace nemora {

namespace {

// The content area's focus ring, drawn over the area as the log box draws
// its own: teal, 2 wide, with rounded corners. It lets every click through.
class AreaFocusRing : public QWidget {
 public:
  explicit AreaFocusRing(QScrollArea* area) : QWidget(area), area_(area) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    setFocusPolicy(Qt::NoFocus);
    area->installEventFilter(this);
    setGeometry(area->rect());
    raise();
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched == area_) {
      switch (event->type()) {
        case QEvent::Resize:
          setGeometry(area_->rect());
          raise();
          break;
        case QEvent::FocusIn:
        case QEvent::FocusOut:
          update();
          break;
        default:
          break;
      }
    }
    return QWidget::eventFilter(watched, event);
  }

  void paintEvent(QPaintEvent*) override {
    if (!area_->hasFocus()) return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(primaryColor(), 2));
    painter.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), 4, 4);
  }

 private:
  QScrollArea* area_;
};

}  // namespace

StepPage::StepPage(const QString& stepNumber, Body body, QWidget* parent)
    : QWidget(parent), header_(new StepHeader(stepNumber, this)) {
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(16);
  layout->addWidget(header_);

  if (body == Body::Direct) {
    body_ = new QVBoxLayout;
    body_->setSpacing(12);
    layout->addLayout(body_);
    return;
  }

  area_ = new QScrollArea(this);
  area_->setFrameShape(QFrame::NoFrame);
  area_->setWidgetResizable(true);
  area_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  area_->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  // The area takes focus, in the order of Tab, only while it has something
  // to scroll: a keyboard user can then read its last line with the arrow
  // and page keys. The wizard also scrolls it with those keys from anywhere
  // (see MyStatefulWidget).
  area_->setFocusPolicy(Qt::NoFocus);
  connect(area_->verticalScrollBar(), &QScrollBar::rangeChanged, area_,
          [area = area_](int, int maximum) {
            area->setFocusPolicy(maximum > 0 ? Qt::StrongFocus : Qt::NoFocus);
          });
  new AreaFocusRing(area_);
  // The page's white shows through the area.
  area_->viewport()->setAutoFillBackground(false);
  auto* content = new QWidget(area_);
  content->setAutoFillBackground(false);
  body_ = new QVBoxLayout(content);
  body_->setContentsMargins(0, 0, 0, 0);
  body_->setSpacing(12);
  area_->setWidget(content);
  layout->addWidget(area_);
}

void StepPage::finishBody() { body_->addStretch(1); }

void StepPage::setHeader(double progressRatio, const QString& headerText) {
  header_->setRatio(progressRatio);
  header_->setHeaderText(headerText);
}

void StepPage::setContentAreaHeight(int height) {
  if (area_ && (area_->minimumHeight() != height || area_->maximumHeight() != height)) {
    area_->setFixedHeight(height);
  }
}

}  // namespace nemora
