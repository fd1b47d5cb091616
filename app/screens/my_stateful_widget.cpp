#include "my_stateful_widget.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

#include "asset_image.h"
#include "details_switch.h"
#include "log_box.h"
#include "log_view.h"
#include "process_values.h"
#include "scaled_down_text.h"
#include "step_bar.h"
#include "step_page.h"
#include "step_texts.h"
#include "text_label.h"
#include "theme.h"
#include "unsupported_version_dialog.h"
#include "wizard_button.h"

namespace nemora {

namespace {

constexpr int kStepCount = 6;
constexpr int kImageWidth = 900;
constexpr int kSideMargin = 24;
constexpr double kContentAreaShare = 0.6;

WizardOperations withDialog(WizardOperations operations, std::function<void()> open) {
  operations.openUnsupportedVersionDialog = std::move(open);
  return operations;
}

void exitRoutine() { tessel::exitProcess(0); }

TextLabel* bodyText(const QString& text, QWidget* parent) {
  return new TextLabel(text, textFont(kBodyTextSize), parent);
}

TextLabel* boldText(const QString& text, QWidget* parent) {
  return new TextLabel(text, textFont(kBodyTextSize, true), parent);
}

}  // namespace

MyStatefulWidget::MyStatefulWidget(WizardOperations operations, const tessel::AssetBundle& bundle,
                                   QWidget* parent)
    : QWidget(parent),
      state_(new _MyStatefulWidgetState(
          withDialog(std::move(operations), [this] { openUnsupportedVersionDialog(); }), this)),
      stepBar_(new StepBar(texts::kStepTitles, this)) {
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  // The content area's height follows the window's; letting it also set the
  // window's minimum would feed back and stop the window from shrinking.
  layout->setSizeConstraint(QLayout::SetNoConstraint);
  layout->addWidget(stepBar_);
  connect(stepBar_, &StepBar::stepTapped, state_, &_MyStatefulWidgetState::onStepTapped);

  buildPages(bundle);
  for (StepPage* page : pages_) layout->addWidget(page);
  buildButtonRow();
  layout->addSpacing(12);
  layout->addWidget(buttonRow_);
  layout->addStretch(1);

  connect(state_, &_MyStatefulWidgetState::redrawRequested, this, &MyStatefulWidget::redraw);
  updateContentAreas();
  redraw();
}

MyStatefulWidget::~MyStatefulWidget() {
  if (viewWindow_ && viewWindow_ != this) viewWindow_->removeEventFilter(this);
}

void MyStatefulWidget::buildPages(const tessel::AssetBundle& bundle) {
  auto image = [&bundle](const texts::Picture& picture, int height, QWidget* parent) {
    return new AssetImage(bundle, picture.key, kImageWidth, height, picture.description, parent);
  };
  for (int step = 0; step < kStepCount; ++step) {
    auto* page =
        new StepPage(QString::number(step + 1),
                     step == 5 ? StepPage::Body::Direct : StepPage::Body::ContentArea, this);
    page->setContentsMargins(kSideMargin, 0, kSideMargin, 0);
    // A page is as tall as its content; the space below the button row
    // takes what is left.
    page->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    page->setVisible(false);
    pages_.append(page);
  }

  {
    StepPage* page = pages_[0];
    QWidget* parent = page->body()->parentWidget();
    introduction_ =
        new ScaledDownText(texts::kIntroduction, textFont(kIntroductionTextSize), parent);
    page->body()->addWidget(introduction_);
    page->body()->addWidget(image(texts::kOverview, 200, parent), 0, Qt::AlignHCenter);
    page->finishBody();
  }
  {
    StepPage* page = pages_[1];
    QWidget* parent = page->body()->parentWidget();
    page->body()->addWidget(bodyText(texts::kPrepareSwitchOn, parent));
    page->body()->addWidget(image(texts::kSwitchOn, 150, parent), 0, Qt::AlignHCenter);
    page->body()->addWidget(bodyText(texts::kPrepareCable, parent));
    page->body()->addWidget(image(texts::kCableToPc, 150, parent), 0, Qt::AlignHCenter);
    page->body()->addWidget(bodyText(texts::kPrepareDone, parent));
    page->finishBody();
  }
  {
    StepPage* page = pages_[2];
    QWidget* parent = page->body()->parentWidget();
    page->body()->addWidget(bodyText(texts::kConnectCable, parent));
    page->body()->addWidget(image(texts::kCableToDevice, 300, parent), 0, Qt::AlignHCenter);
    page->body()->addWidget(bodyText(texts::kConnectDone, parent));
    page->finishBody();
  }
  {
    StepPage* page = pages_[3];
    QWidget* parent = page->body()->parentWidget();
    detectionMessage_ = boldText(QString(), parent);
    detectionText_ = bodyText(QString(), parent);
    page->body()->addWidget(detectionMessage_);
    page->body()->addWidget(detectionText_);
    page->finishBody();
  }
  {
    StepPage* page = pages_[4];
    QWidget* parent = page->body()->parentWidget();
    writeMessage_ = boldText(QString(), parent);
    writeFailedText_ = bodyText(texts::kWriteFailedText, parent);
    page->body()->addWidget(writeMessage_);
    page->body()->addWidget(writeFailedText_);

    auto* detailsRow = new QHBoxLayout;
    auto* detailsLabel = bodyText(texts::kDetails, parent);
    detailsLabel->setWordWrap(false);
    switch_ = new DetailsSwitch(parent);
    switch_->setAccessibleName(texts::kDetails);
    detailsLabel->setBuddy(switch_);
    detailsRow->addStretch(1);
    detailsRow->addWidget(detailsLabel);
    detailsRow->addSpacing(8);
    detailsRow->addWidget(switch_);
    page->body()->addLayout(detailsRow);
    connect(switch_, &DetailsSwitch::clicked, state_, &_MyStatefulWidgetState::onDetailsSwitched);

    logBox_ = new LogBox(parent);
    page->body()->addWidget(logBox_, 0, Qt::AlignHCenter);
    page->finishBody();
  }
  {
    StepPage* page = pages_[5];
    page->body()->addWidget(boldText(texts::kDoneMessage, page));
    page->body()->addWidget(bodyText(texts::kDoneText, page));
  }
}

void MyStatefulWidget::buildButtonRow() {
  buttonRow_ = new QWidget(this);
  back_ = new WizardButton(WizardButton::Kind::Outlined, texts::kBack, buttonRow_);
  next_ = new WizardButton(WizardButton::Kind::Filled, texts::kNext, buttonRow_);
  finish_ = new WizardButton(WizardButton::Kind::Filled, texts::kFinish, buttonRow_);
  auto* row = new QHBoxLayout(buttonRow_);
  row->setContentsMargins(kSideMargin, 0, kSideMargin, 0);
  row->setSpacing(0);
  row->addStretch(1);
  row->addWidget(back_);
  row->addSpacing(10);
  row->addWidget(next_);
  row->addWidget(finish_);
  connect(back_, &QPushButton::clicked, state_, &_MyStatefulWidgetState::onBackPressed);
  connect(next_, &QPushButton::clicked, state_, &_MyStatefulWidgetState::onNextPressed);
  connect(finish_, &QPushButton::clicked, this, &exitRoutine);
}

StepPage* MyStatefulWidget::currentPage() const {
  for (StepPage* page : pages_) {
    if (!page->isHidden()) return page;
  }
  return nullptr;
}

UnsupportedVersionDialog* MyStatefulWidget::unsupportedVersionDialog() const { return dialog_; }

int MyStatefulWidget::contentAreaHeight() const {
  return static_cast<int>(std::lround(kContentAreaShare * window()->height()));
}

void MyStatefulWidget::redraw() {
  const WizardState& s = state_->state();
  const ProcessValues& values = processValues();
  const int step = std::clamp(s.currentStep, 0, kStepCount - 1);

  stepBar_->setCurrentStep(s.currentStep);
  for (int i = 0; i < kStepCount; ++i) {
    pages_[i]->setVisible(i == step);
  }

  // Only the lengths decide, as in the detection itself: devicePort is not
  // looked at.
  const bool deviceFound = s.portsAfter.size() == s.portsBefore.size() + 1;
  const bool writeReported =
      values.uploadReturnCode.isEmpty() || values.uploadReturnCode == QStringLiteral("0");

  const double ratio = s.progressRatio;
  pages_[0]->setHeader(ratio, texts::kStepTitles[0]);
  pages_[1]->setHeader(ratio, texts::kStepTitles[1]);
  pages_[2]->setHeader(ratio, texts::kStepTitles[2]);
  pages_[3]->setHeader(ratio, deviceFound ? texts::kFoundHeader : texts::kNotFoundHeader);
  pages_[4]->setHeader(ratio, writeReported ? s.writeHeaderText : texts::kWriteFailedHeader);
  pages_[5]->setHeader(ratio, texts::kDoneHeader);

  introduction_->setText(texts::kIntroduction + values.firmwareFileName);
  detectionMessage_->setTextIfChanged(deviceFound ? texts::kFoundMessage : texts::kNotFoundMessage);
  detectionText_->setTextIfChanged(deviceFound ? texts::kFoundText : texts::kNotFoundText);
  writeMessage_->setTextIfChanged(writeReported ? s.writeMessage : texts::kWriteFailedMessage);
  writeFailedText_->setVisible(!writeReported);

  switch_->setChecked(s.showDetails);
  logBox_->setBoxHeight(writeReported ? 270 : 200);
  logBox_->setShown(s.showDetails);
  logBox_->view()->sync(values.uploadLog);

  // setVisible and setEnabled return at once when nothing changes.
  back_->setVisible(step >= 1 && step <= 4);
  back_->setEnabled(step == 4 ? s.backEnabled : true);
  next_->setVisible(step <= 4);
  next_->setEnabled(s.nextEnabled);
  finish_->setVisible(step == 5);
}

void MyStatefulWidget::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  followViewHeight();
}

void MyStatefulWidget::followViewHeight() {
  QWidget* view = window();
  if (view != viewWindow_) {
    if (viewWindow_ && viewWindow_ != this) viewWindow_->removeEventFilter(this);
    viewWindow_ = view;
    view->installEventFilter(this);
  }
  updateContentAreas();
}

bool MyStatefulWidget::eventFilter(QObject* watched, QEvent* event) {
  if (watched == viewWindow_ && event->type() == QEvent::Resize) updateContentAreas();
  return QWidget::eventFilter(watched, event);
}

void MyStatefulWidget::updateContentAreas() {
  const int height = contentAreaHeight();
  for (StepPage* page : pages_) page->setContentAreaHeight(height);
}

void MyStatefulWidget::openUnsupportedVersionDialog() {
  if (!dialog_) dialog_ = new UnsupportedVersionDialog(&exitRoutine, this);
  dialog_->show();
  dialog_->raise();
  dialog_->activateWindow();
}

}  // namespace nemora
