// The wizard's buttons: filled teal with a white label (Next, Finish), white
// with a teal label and border (Back), or a bare teal label (the dialog's OK).
#pragma once

#include <QPushButton>

namespace nemora {

class WizardButton : public QPushButton {
  Q_OBJECT

 public:
  enum class Kind { Filled, Outlined, Text };

  WizardButton(Kind kind, const QString& label, QWidget* parent = nullptr);

  Kind kind() const { return kind_; }
  QSize sizeHint() const override;
  QSize minimumSizeHint() const override { return sizeHint(); }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  Kind kind_;
};

}  // namespace nemora
