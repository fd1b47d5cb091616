// The header of every step: the progress ring with the step number, and the
// header text.
#pragma once

#include <QWidget>

namespace nemora {

class TextLabel;

// A 70 x 70 progress ring with "STEP\n" and the step number centred over it.
class ProgressRing : public QWidget {
  Q_OBJECT

 public:
  explicit ProgressRing(QWidget* parent = nullptr);

  // The ring's value, 0 to 1; a value above 1 is drawn as a full ring.
  void setRatio(double ratio);
  void setStepNumber(const QString& stepNumber);

  // The ring's value as given; it may lie above 1.
  double ratio() const { return ratio_; }
  // The part of the ring that is drawn as done, 0 to 1.
  double shownRatio() const;
  QString stepNumber() const { return stepNumber_; }
  QString labelText() const;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  double ratio_ = 0;
  QString stepNumber_;
  TextLabel* label_;
};

// The ring, a gap of 20 and the header text.
class StepHeader : public QWidget {
  Q_OBJECT

 public:
  explicit StepHeader(const QString& stepNumber, QWidget* parent = nullptr);

  void setRatio(double ratio) { ring_->setRatio(ratio); }
  void setHeaderText(const QString& text);
  // Tells assistive technology that the header text has become the one the
  // user sees, so that a screen reader reads it out.
  void announceHeaderText();

  ProgressRing* ring() const { return ring_; }
  QString headerText() const;

 private:
  ProgressRing* ring_;
  TextLabel* text_;
};

}  // namespace nemora
