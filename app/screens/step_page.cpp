#include "step_page.h"

#include <QScrollArea>
#include <QVBoxLayout>

#include "content_header.h"

namespace nemora {

namespace {

QVariantMap headerData(double circleRatio, const QString& stepNum, const QString& headerText) {
  return {{QStringLiteral("circleRatio"), circleRatio},
          {QStringLiteral("stepNum"), stepNum},
          {QStringLiteral("headerText"), headerText}};
}

}  // namespace

StepPage::StepPage(const QString& stepNum, Body body, QWidget* parent)
    : QWidget(parent),
      stepNum_(stepNum),
      header_(new _ContentHeader(headerData(0, stepNum, QString()), this)) {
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

void StepPage::setHeader(double circleRatio, const QString& headerText) {
  header_->setData(headerData(circleRatio, stepNum_, headerText));
}

void StepPage::setContentAreaHeight(int height) {
  if (area_ && (area_->minimumHeight() != height || area_->maximumHeight() != height)) {
    area_->setFixedHeight(height);
  }
}

}  // namespace nemora
