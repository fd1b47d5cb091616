// A modal notice with a title, one line of content and one button, "OK",
// which is its only way out: Escape and the window's close request do not
// dismiss it.
#pragma once

#include <QDialog>
#include <functional>

namespace nemora {

class WizardButton;

class NoticeDialog : public QDialog {
  Q_OBJECT

 public:
  // ok runs when "OK" is pressed; the notices of the product end the program
  // there.
  NoticeDialog(const QString& title, const QString& content, std::function<void()> ok,
               QWidget* parent);

  WizardButton* okButton() const { return ok_; }

  void reject() override {}

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  WizardButton* ok_;
};

}  // namespace nemora
