// The question that a close request during a write opens: the write is in
// progress, and closing now can leave the Nemora01 without working firmware.
#pragma once

#include <QDialog>

namespace nemora {

class WizardButton;

class CloseDuringWriteDialog : public QDialog {
  Q_OBJECT

 public:
  // Accepted means "終了する"; "書き込みを続ける", Escape and the dialog's own
  // close button reject.
  explicit CloseDuringWriteDialog(QWidget* parent);

  WizardButton* keepWritingButton() const { return keepWriting_; }
  WizardButton* quitButton() const { return quit_; }

 private:
  WizardButton* keepWriting_;
  WizardButton* quit_;
};

}  // namespace nemora
