// The wizard view: the step bar, the shown step's content and the button row,
// rebuilt from the wizard's state and the process-wide values at every redraw.
#pragma once

#include <tessel/app.h>
#include <QList>
#include <QPointer>
#include <QWidget>
#include <memory>
#include <optional>

#include "step.h"
#include "uploader_layout.h"
#include "wizard_controller.h"
#include "wizard_work.h"

namespace nemora {

class CloseDuringWriteDialog;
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
  // When the steps after the first are built: at once, or when first needed
  // (the wizard leaves the first step, or buildLaterSteps() is called), so
  // that the first frame waits only for what it shows.
  enum class LaterSteps { BuiltNow, BuiltWhenNeeded };

  MyStatefulWidget(std::unique_ptr<WizardWork> work, UploaderLayout layout,
                   const tessel::AssetBundle& bundle, QWidget* parent = nullptr,
                   LaterSteps laterSteps = LaterSteps::BuiltNow);
  ~MyStatefulWidget() override;

  // Builds the pages of the steps after the first, once; shows them as the
  // wizard's state stands.
  void buildLaterSteps();
  bool laterStepsBuilt() const { return laterStepsBuilt_; }

  WizardController& controller() const { return *controller_; }

  StepBar* stepBar() const { return stepBar_; }
  // Null for a later step that is not built yet.
  StepPage* page(Step step) const { return pages_.value(stepIndex(step)); }
  StepPage* currentPage() const;
  WizardButton* backButton() const { return back_; }
  WizardButton* nextButton() const { return next_; }
  WizardButton* finishButton() const { return finish_; }
  QWidget* buttonRow() const { return buttonRow_; }
  // Null until the later steps are built.
  DetailsSwitch* detailsSwitch() const { return switch_; }
  LogBox* logBox() const { return logBox_; }
  UnsupportedVersionDialog* unsupportedVersionDialog() const;
  // The question of a close request during a write, while it is open.
  CloseDuringWriteDialog* closeQuestion() const;
  // The content area's height: 0.6 of the view's (the window's) height.
  int contentAreaHeight() const;

  // Whether the window may close now. During a write it asks the user
  // first, and stops the write (waiting for the uploader to end) when the
  // user chooses to quit. It runs for every close event of the view's
  // window, which this widget watches; a host that receives the close
  // request itself (on Windows, its top-level window's WM_CLOSE) sends the
  // view a close event and closes only when the event was accepted.
  bool confirmClose();

 public slots:
  void redraw();

 signals:
  // The header that the user sees has changed, and assistive technology has
  // been told so.
  void headerAnnounced(const QString& header);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void showEvent(QShowEvent* event) override;

 private:
  StepPage* addPage(Step step);
  void buildIntroduction();
  void addLaterSteps();
  // Adds the later steps' pages unless they exist; true when it did.
  bool addLaterStepsOnce();
  void keepButtonsLastInTabOrder(QWidget* lastMade);
  void buildButtonRow();
  void redrawLaterSteps(const WizardState& s);
  void followViewHeight();
  void updateContentAreas();
  void openUnsupportedVersionDialog();
  WizardButton* primaryButton() const;
  void followStepWithFocus();
  bool focusOnControl() const;
  void announceHeader();
  bool scrollContent(int key);

  WizardController* controller_;
  // The pictures of the later steps come from it when they are built.
  tessel::AssetBundle bundle_;
  StepBar* stepBar_;
  bool laterStepsBuilt_ = false;
  QList<StepPage*> pages_;
  ScaledDownText* introduction_ = nullptr;
  TextLabel* detectionMessage_ = nullptr;
  TextLabel* detectionText_ = nullptr;
  TextLabel* detectionHint_ = nullptr;
  TextLabel* detectionRetry_ = nullptr;
  TextLabel* writeWaiting_ = nullptr;
  TextLabel* writeMessage_ = nullptr;
  TextLabel* writeFailedText_ = nullptr;
  TextLabel* connectionAccessHint_ = nullptr;
  TextLabel* writeAccessHint_ = nullptr;
  TextLabel* writeBusyHint_ = nullptr;
  TextLabel* writeSettingsHint_ = nullptr;
  TextLabel* writeBlockedHint_ = nullptr;
  TextLabel* writeRetry_ = nullptr;
  DetailsSwitch* switch_ = nullptr;
  LogBox* logBox_ = nullptr;
  QWidget* buttonRow_ = nullptr;
  WizardButton* back_ = nullptr;
  WizardButton* next_ = nullptr;
  WizardButton* finish_ = nullptr;
  QPointer<UnsupportedVersionDialog> dialog_;
  QPointer<CloseDuringWriteDialog> closeQuestion_;
  QPointer<QWidget> viewWindow_;
  // The step and the primary button that focus was last put on; a change of
  // either moves focus again.
  std::optional<Step> focusedStep_;
  WizardButton* focusedPrimary_ = nullptr;
  QString announcedHeader_;
};

}  // namespace nemora
