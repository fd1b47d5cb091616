#include "step_page.h"

#include <QScrollArea>
#include <QVBoxLayout>

#include "step_header.h"

namespace nemora {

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
  // Focus goes to the controls alone; the wizard scrolls the area with the
  // keys (see MyStatefulWidget).
  area_->setFocusPolicy(Qt::NoFocus);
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
