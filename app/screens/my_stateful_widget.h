// The wizard view: the step bar, the shown step's content and the button row,
// rebuilt from the wizard's state and the process-wide values at every redraw.
#pragma once

#include <tessel/app.h>
#include <QList>
#include <QPointer>
#include <QWidget>
#include <memory>

#include "step.h"
#include "uploader_layout.h"
#include "wizard_controller.h"
#include "wizard_work.h"

namespace nemora {

class DetailsSwitch;
class LogBox;
class ScaledDownText;
class StepBar;
class StepPage;
class TextLabel;
class UnsupportedVersionDialog;
class WizardButton;

class MyStatefulWidget : public QWidget {
  Q_OBJECT

 public:
  MyStatefulWidget(std::unique_ptr<WizardWork> work, UploaderLayout layout,
                   const tessel::AssetBundle& bundle, QWidget* parent = nullptr);
  ~MyStatefulWidget() override;

  WizardController& controller() const { return *controller_; }

  StepBar* stepBar() const { return stepBar_; }
  StepPage* page(Step step) const { return pages_.value(stepIndex(step)); }
  StepPage* currentPage() const;
  WizardButton* backButton() const { return back_; }
  WizardButton* nextButton() const { return next_; }
  WizardButton* finishButton() const { return finish_; }
  QWidget* buttonRow() const { return buttonRow_; }
  DetailsSwitch* detailsSwitch() const { return switch_; }
  LogBox* logBox() const { return logBox_; }
  UnsupportedVersionDialog* unsupportedVersionDialog() const;
  // The content area's height: 0.6 of the view's (the window's) height.
  int contentAreaHeight() const;

 public slots:
  void redraw();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void showEvent(QShowEvent* event) override;

 private:
  void buildPages(const tessel::AssetBundle& bundle);
  void buildButtonRow();
  void followViewHeight();
  void updateContentAreas();
  void openUnsupportedVersionDialog();

  WizardController* controller_;
  StepBar* stepBar_;
  QList<StepPage*> pages_;
  ScaledDownText* introduction_ = nullptr;
  TextLabel* detectionMessage_ = nullptr;
  TextLabel* detectionText_ = nullptr;
  TextLabel* writeMessage_ = nullptr;
  TextLabel* writeFailedText_ = nullptr;
  TextLabel* connectionAccessHint_ = nullptr;
  TextLabel* writeAccessHint_ = nullptr;
  DetailsSwitch* switch_ = nullptr;
  LogBox* logBox_ = nullptr;
  QWidget* buttonRow_ = nullptr;
  WizardButton* back_ = nullptr;
  WizardButton* next_ = nullptr;
  WizardButton* finish_ = nullptr;
  QPointer<UnsupportedVersionDialog> dialog_;
  QPointer<QWidget> viewWindow_;
};

}  // namespace nemora
