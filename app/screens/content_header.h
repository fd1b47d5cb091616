// The header of every step: the progress ring with the step number, and the
// header text.
#pragma once

#include <QVariantMap>
#include <QWidget>

namespace nemora {

class TextLabel;

// A 70 x 70 progress ring with "STEP\n<stepNum>" centred over it. Takes the
// entries "circleRatio" and "stepNum".
class _Indicator : public QWidget {
  Q_OBJECT

 public:
  explicit _Indicator(const QVariantMap& data, QWidget* parent = nullptr);

  void setData(const QVariantMap& data);

  // The ring's value as given; it may lie above 1.
  double ratio() const { return ratio_; }
  // The part of the ring that is drawn as done, 0 to 1.
  double shownRatio() const;
  QString stepNum() const { return stepNum_; }
  QString labelText() const;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  double ratio_ = 0;
  QString stepNum_;
  TextLabel* label_;
};

// The ring, a gap of 20 and the header text. Takes the entries
// "circleRatio", "stepNum" and "headerText".
class _ContentHeader : public QWidget {
  Q_OBJECT

 public:
  explicit _ContentHeader(const QVariantMap& data, QWidget* parent = nullptr);

  void setData(const QVariantMap& data);

  _Indicator* indicator() const { return indicator_; }
  QString headerText() const;

 private:
  _Indicator* indicator_;
  TextLabel* text_;
};

}  // namespace nemora
