#include "my_stateful_widget.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

#include "asset_image.h"
#include "close_during_write_dialog.h"
#include "details_switch.h"
#include "exit_routine.h"
#include "log_box.h"
#include "log_view.h"
#include "scaled_down_text.h"
#include "step_bar.h"
#include "step_header.h"
#include "step_page.h"
#include "support_log.h"
#include "text_label.h"
#include "theme.h"
#include "unsupported_version_dialog.h"
#include "wizard_button.h"
#include "wizard_texts.h"
#include "write_step_texts.h"

namespace nemora {

namespace {

constexpr int kImageWidth = 900;
constexpr int kSideMargin = 24;
constexpr double kContentAreaShare = 0.6;

TextLabel* bodyText(const QString& text, QWidget* parent) {
  return new TextLabel(text, textFont(kBodyTextSize), parent);
}

TextLabel* boldText(const QString& text, QWidget* parent) {
  return new TextLabel(text, textFont(kBodyTextSize, true), parent);
}

}  // namespace

MyStatefulWidget::MyStatefulWidget(std::unique_ptr<WizardWork> work, UploaderLayout uploaderLayout,
                                   const tessel::AssetBundle& bundle, QWidget* parent,
                                   LaterSteps laterSteps)
    : QWidget(parent),
      controller_(new WizardController(std::move(work), std::move(uploaderLayout), this)),
      bundle_(bundle),
      stepBar_(new StepBar(texts::kStepTitles, this)) {
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  // The content area's height follows the window's; letting it also set the
  // window's minimum would feed back and stop the window from shrinking.
  layout->setSizeConstraint(QLayout::SetNoConstraint);
  layout->addWidget(stepBar_);
  connect(stepBar_, &StepBar::stepTapped, controller_, &WizardController::onStepTapped);

  pages_.resize(kStepCount, nullptr);
  buildIntroduction();
  if (laterSteps == LaterSteps::BuiltNow) addLaterSteps();
  buildButtonRow();
  layout->addSpacing(12);
  layout->addWidget(buttonRow_);
  layout->addStretch(1);

  connect(controller_, &WizardController::redrawRequested, this, &MyStatefulWidget::redraw);
  connect(controller_, &WizardController::unsupportedFirmwareVersion, this,
          &MyStatefulWidget::openUnsupportedVersionDialog);
  updateContentAreas();
  redraw();
}

MyStatefulWidget::~MyStatefulWidget() {
  if (viewWindow_ && viewWindow_ != this) viewWindow_->removeEventFilter(this);
}

// A step's page, hidden, in its place below the step bar and the pages of the
// steps before it.
StepPage* MyStatefulWidget::addPage(Step step) {
  const int index = stepIndex(step);
  // The last step has no content area: its texts follow the header.
  auto* page =
      new StepPage(QString::number(index + 1),
                   step == Step::Done ? StepPage::Body::Direct : StepPage::Body::ContentArea, this);
  page->setContentsMargins(kSideMargin, 0, kSideMargin, 0);
  // A page is as tall as its content; the space below the button row takes
  // what is left.
  page->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
  page->setVisible(false);
  pages_[index] = page;
  static_cast<QVBoxLayout*>(layout())->insertWidget(1 + index, page);
  return page;
}

void MyStatefulWidget::buildIntroduction() {
  StepPage* page = addPage(Step::Introduction);
  QWidget* parent = page->body()->parentWidget();
  introduction_ = new ScaledDownText(texts::kIntroduction, textFont(kIntroductionTextSize), parent);
  page->body()->addWidget(introduction_);
  page->body()->addWidget(new AssetImage(bundle_, texts::kOverview.key, kImageWidth, 200,
                                         texts::kOverview.description, parent),
                          0, Qt::AlignHCenter);
  page->finishBody();
}

void MyStatefulWidget::buildLaterSteps() {
  if (addLaterStepsOnce()) redraw();
}

bool MyStatefulWidget::addLaterStepsOnce() {
  if (laterStepsBuilt_) return false;
  addLaterSteps();
  updateContentAreas();
  return true;
}

// Widgets made after the button row come after its buttons in the window's
// focus chain; the buttons go back behind the later steps, where Tab finds
// them when all steps are built at once.
void MyStatefulWidget::keepButtonsLastInTabOrder(QWidget* lastMade) {
  // Qt orders only widgets that take focus, and leaves a widget where it is
  // when none that does lies between: the last widget made and the button
  // row, which take none, take it while the buttons move.
  const Qt::FocusPolicy lastPolicy = lastMade->focusPolicy();
  const Qt::FocusPolicy rowPolicy = buttonRow_->focusPolicy();
  lastMade->setFocusPolicy(Qt::TabFocus);
  buttonRow_->setFocusPolicy(Qt::TabFocus);
  QWidget::setTabOrder(lastMade, back_);
  QWidget::setTabOrder(back_, next_);
  QWidget::setTabOrder(next_, finish_);
  buttonRow_->setFocusPolicy(rowPolicy);
  lastMade->setFocusPolicy(lastPolicy);
}

void MyStatefulWidget::addLaterSteps() {
  laterStepsBuilt_ = true;
  const tessel::AssetBundle& bundle = bundle_;
  auto image = [&bundle](const texts::Picture& picture, int height, QWidget* parent) {
    return new AssetImage(bundle, picture.key, kImageWidth, height, picture.description, parent);
  };
  {
    StepPage* page = addPage(Step::Preparation);
    QWidget* parent = page->body()->parentWidget();
    page->body()->addWidget(bodyText(texts::kPrepareSwitchOn, parent));
    page->body()->addWidget(image(texts::kSwitchOn, 150, parent), 0, Qt::AlignHCenter);
    page->body()->addWidget(bodyText(texts::kPrepareCable, parent));
    page->body()->addWidget(image(texts::kCableToPc, 150, parent), 0, Qt::AlignHCenter);
    page->body()->addWidget(bodyText(texts::kPrepareDone, parent));
    page->finishBody();
  }
  {
    StepPage* page = addPage(Step::Connection);
    QWidget* parent = page->body()->parentWidget();
    page->body()->addWidget(bodyText(texts::kConnectCable, parent));
    page->body()->addWidget(image(texts::kCableToDevice, 300, parent), 0, Qt::AlignHCenter);
    page->body()->addWidget(bodyText(texts::kConnectDone, parent));
    connectionAccessHint_ = bodyText(QString(), parent);
    page->body()->addWidget(connectionAccessHint_);
    page->finishBody();
  }
  {
    StepPage* page = addPage(Step::Detection);
    QWidget* parent = page->body()->parentWidget();
    detectionMessage_ = boldText(QString(), parent);
    detectionText_ = bodyText(QString(), parent);
    detectionHint_ = bodyText(QString(), parent);
    detectionRetry_ = bodyText(texts::kUnplugBeforeBack, parent);
    page->body()->addWidget(detectionMessage_);
    page->body()->addWidget(detectionText_);
    page->body()->addWidget(detectionHint_);
    page->body()->addWidget(detectionRetry_);
    page->finishBody();
  }
  {
    StepPage* page = addPage(Step::Writing);
    QWidget* parent = page->body()->parentWidget();
    // Under the header, above the message: the uploader has gone quiet.
    writeWaiting_ = bodyText(QString(), parent);
    writeMessage_ = boldText(QString(), parent);
    writeFailedText_ = bodyText(texts::kWriteFailedText, parent);
    writeAccessHint_ = bodyText(QString(), parent);
    writeBusyHint_ = bodyText(texts::kSerialPortBusyHint, parent);
    writeSettingsHint_ = bodyText(texts::kPortSettingsRefusedHint, parent);
    writeBlockedHint_ = bodyText(texts::kUploaderBlockedHint, parent);
    writeRetry_ = bodyText(texts::kUnplugBeforeBack, parent);
    page->body()->addWidget(writeWaiting_);
    page->body()->addWidget(writeMessage_);
    page->body()->addWidget(writeFailedText_);
    page->body()->addWidget(writeAccessHint_);
    page->body()->addWidget(writeBusyHint_);
    page->body()->addWidget(writeSettingsHint_);
    page->body()->addWidget(writeBlockedHint_);
    page->body()->addWidget(writeRetry_);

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
    connect(switch_, &DetailsSwitch::clicked, controller_, &WizardController::onDetailsSwitched);

    logBox_ = new LogBox(parent);
    // What the menu copies and saves: the log with the lines that a support
    // desk needs first.
    logBox_->view()->setLogSource([this] { return supportLog(controller_->state()); });
    page->body()->addWidget(logBox_, 0, Qt::AlignHCenter);
    page->finishBody();
  }
  StepPage* done = addPage(Step::Done);
  done->body()->addWidget(boldText(texts::kDoneMessage, done));
  TextLabel* lastMade = bodyText(texts::kDoneText, done);
  done->body()->addWidget(lastMade);
  if (buttonRow_) keepButtonsLastInTabOrder(lastMade);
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
  connect(back_, &QPushButton::clicked, controller_, &WizardController::onBackPressed);
  connect(next_, &QPushButton::clicked, controller_, &WizardController::onNextPressed);
  connect(finish_, &QPushButton::clicked, this, [] { exitRoutine(0); });
  // What Enter presses when focus is on no button.
  next_->setDefault(true);
  finish_->setDefault(true);
}

StepPage* MyStatefulWidget::currentPage() const {
  for (StepPage* page : pages_) {
    if (page && !page->isHidden()) return page;
  }
  return nullptr;
}

UnsupportedVersionDialog* MyStatefulWidget::unsupportedVersionDialog() const { return dialog_; }

CloseDuringWriteDialog* MyStatefulWidget::closeQuestion() const { return closeQuestion_; }

int MyStatefulWidget::contentAreaHeight() const {
  return static_cast<int>(std::lround(kContentAreaShare * window()->height()));
}

void MyStatefulWidget::redraw() {
  const WizardState& s = controller_->state();
  // A write that ended under the close question leaves nothing to warn of:
  // the question goes, and the window stays with the result.
  if (closeQuestion_ && !controller_->isWriting()) closeQuestion_->reject();
  const Step step = s.currentStep;
  if (step != Step::Introduction) addLaterStepsOnce();

  stepBar_->setCurrentStep(stepIndex(step));
  for (int i = 0; i < kStepCount; ++i) {
    if (pages_[i]) pages_[i]->setVisible(stepAt(i) == step);
  }
  page(Step::Introduction)->setHeader(s.progressRatio, texts::kStepTitles[0]);
  introduction_->setText(texts::kIntroduction + kFirmwareFileName);
  if (laterStepsBuilt_) redrawLaterSteps(s);

  // setVisible and setEnabled return at once when nothing changes.
  const bool hasBack = step != Step::Introduction && step != Step::Done;
  back_->setVisible(hasBack);
  back_->setEnabled(step == Step::Writing ? s.backEnabled : true);
  next_->setVisible(step != Step::Done);
  next_->setEnabled(s.nextEnabled);
  finish_->setVisible(step == Step::Done);

  followStepWithFocus();
  announceHeader();
}

void MyStatefulWidget::redrawLaterSteps(const WizardState& s) {
  const bool deviceFound = controller_->detectionFoundDevice();
  const bool writeFailed = controller_->writeShowsFailureView();

  const double ratio = s.progressRatio;
  page(Step::Preparation)->setHeader(ratio, texts::kStepTitles[1]);
  page(Step::Connection)->setHeader(ratio, texts::kStepTitles[2]);
  page(Step::Detection)
      ->setHeader(ratio, deviceFound ? texts::kFoundHeader : texts::kNotFoundHeader);
  const WriteStepTexts writeTexts = writeStepTexts(s);
  page(Step::Writing)->setHeader(ratio, writeTexts.header);
  page(Step::Done)->setHeader(ratio, texts::kDoneHeader);

  detectionMessage_->setTextIfChanged(deviceFound ? texts::kFoundMessage : texts::kNotFoundMessage);
  detectionText_->setTextIfChanged(deviceFound ? texts::kFoundText : texts::kNotFoundText);
  const QString noPortHint = [&s] {
    switch (s.noPortCause) {
      case NoPortCause::DeviceWithoutDriver:
        return texts::kNoSerialDriverHint;
      case NoPortCause::NoUsbDevice:
        return texts::kNoUsbDeviceHint;
      case NoPortCause::Unknown:
        break;
    }
    return QString();
  }();
  if (!noPortHint.isEmpty()) detectionHint_->setTextIfChanged(noPortHint);
  detectionHint_->setVisible(!deviceFound && !noPortHint.isEmpty());
  detectionRetry_->setVisible(!deviceFound);
  if (s.silentSeconds) writeWaiting_->setTextIfChanged(texts::waitingForDevice(*s.silentSeconds));
  writeWaiting_->setVisible(s.silentSeconds.has_value());
  writeMessage_->setTextIfChanged(writeTexts.message);
  writeFailedText_->setVisible(writeFailed);
  const std::optional<QString>& group = s.missingSerialPortGroup;
  if (group) {
    connectionAccessHint_->setTextIfChanged(texts::serialPortAccessHint(*group));
    writeAccessHint_->setTextIfChanged(texts::serialPortAccessHint(*group));
  }
  writeAccessHint_->setVisible(writeFailed && s.portAccessDenied && group);
  writeBusyHint_->setVisible(writeFailed && s.portBusy);
  writeSettingsHint_->setVisible(writeFailed && s.portSettingsRefused);
  writeBlockedHint_->setVisible(s.uploaderBlocked && !controller_->isWriting());
  connectionAccessHint_->setVisible(group.has_value());
  // Back is enabled on the write step only once the write has failed.
  writeRetry_->setVisible(s.backEnabled && !controller_->isWriting());

  switch_->setChecked(s.showDetails);
  logBox_->setBoxHeight(writeFailed ? 200 : 270);
  logBox_->setShown(s.showDetails);
  logBox_->view()->sync(s.uploadLog);
}

// Next or Finish when it can be pressed, otherwise Back.
WizardButton* MyStatefulWidget::primaryButton() const {
  for (WizardButton* button : {next_, finish_, back_}) {
    if (!button->isHidden() && button->isEnabled()) return button;
  }
  return nullptr;
}

// A new step puts focus on the button that leads on, or on the wizard itself
// while no button can be pressed (a write under way). The end of a write,
// which enables a button, moves focus there only when it is on no control:
// a key meant for the control that the user is on must never press the
// button instead.
void MyStatefulWidget::followStepWithFocus() {
  const Step step = controller_->state().currentStep;
  WizardButton* primary = primaryButton();
  if (focusedStep_ == step && focusedPrimary_ == primary) return;
  const bool newStep = focusedStep_ != step;
  focusedStep_ = step;
  focusedPrimary_ = primary;
  if (!newStep && focusOnControl()) return;
  if (primary) {
    primary->setFocus(Qt::OtherFocusReason);
  } else {
    setFocus(Qt::OtherFocusReason);
  }
}

// Whether keyboard focus is on one of the wizard's controls that the user
// can use now.
bool MyStatefulWidget::focusOnControl() const {
  const QWidget* focus = window()->focusWidget();
  return focus && focus != this && isAncestorOf(focus) && focus->isVisible() &&
         focus->isEnabled() && focus->focusPolicy() != Qt::NoFocus;
}

void MyStatefulWidget::announceHeader() {
  StepHeader* header = currentPage()->header();
  if (header->headerText() == announcedHeader_) return;
  announcedHeader_ = header->headerText();
  header->announceHeaderText();
  emit headerAnnounced(announcedHeader_);
}

void MyStatefulWidget::keyPressEvent(QKeyEvent* event) {
  switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
      // A focused button has taken Enter itself; this is Enter elsewhere.
      for (WizardButton* button : {next_, finish_}) {
        if (!button->isHidden() && button->isEnabled()) {
          button->click();
          return;
        }
      }
      break;
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
    case Qt::Key_Up:
    case Qt::Key_Down:
      if (scrollContent(event->key())) return;
      break;
    default:
      break;
  }
  QWidget::keyPressEvent(event);
}

// The keys that scroll the content area work from anywhere in the wizard,
// not only with focus on the area.
bool MyStatefulWidget::scrollContent(int key) {
  QScrollArea* area = currentPage()->contentArea();
  if (!area) return false;
  QScrollBar* bar = area->verticalScrollBar();
  if (bar->maximum() == 0) return false;
  switch (key) {
    case Qt::Key_PageUp:
      bar->triggerAction(QAbstractSlider::SliderPageStepSub);
      break;
    case Qt::Key_PageDown:
      bar->triggerAction(QAbstractSlider::SliderPageStepAdd);
      break;
    case Qt::Key_Up:
      bar->triggerAction(QAbstractSlider::SliderSingleStepSub);
      break;
    default:
      bar->triggerAction(QAbstractSlider::SliderSingleStepAdd);
      break;
  }
  return true;
}

bool MyStatefulWidget::confirmClose() {
  if (!controller_->isWriting()) return true;
  // Another request while the question is open waits for its answer.
  if (closeQuestion_) return false;
  closeQuestion_ = new CloseDuringWriteDialog(this);
  const bool quit = closeQuestion_->exec() == QDialog::Accepted;
  delete closeQuestion_.data();
  if (!quit) return false;
  controller_->abandonWrite();
  return true;
}

void MyStatefulWidget::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  followViewHeight();
  // Moving into the view's window loses the focus given before.
  QWidget* focus = window()->focusWidget();
  if (focusedPrimary_ && (!focus || !isAncestorOf(focus))) {
    focusedPrimary_->setFocus(Qt::OtherFocusReason);
  }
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
  if (watched == viewWindow_ && event->type() == QEvent::Close && !confirmClose()) {
    event->ignore();
    return true;
  }
  return QWidget::eventFilter(watched, event);
}

void MyStatefulWidget::updateContentAreas() {
  const int height = contentAreaHeight();
  for (StepPage* page : pages_) {
    if (page) page->setContentAreaHeight(height);
  }
}

void MyStatefulWidget::openUnsupportedVersionDialog() {
  if (!dialog_) dialog_ = new UnsupportedVersionDialog([] { exitRoutine(0); }, this);
  dialog_->show();
  dialog_->raise();
  dialog_->activateWindow();
}

}  // namespace nemora
