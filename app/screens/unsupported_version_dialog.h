// The dialog that reports an unsupported firmware version. Its only way out is
// "OK", which ends the program.
#pragma once

#include <QDialog>
#include <functional>

namespace nemora {

class WizardButton;

class UnsupportedVersionDialog : public QDialog {
  Q_OBJECT

 public:
  // exit ends the program; the product passes the exit routine.
  UnsupportedVersionDialog(std::function<void()> exit, QWidget* parent);

  WizardButton* okButton() const { return ok_; }

  // Escape and the window's close request must not dismiss the dialog.
  void reject() override {}

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  WizardButton* ok_;
};

}  // namespace nemora
