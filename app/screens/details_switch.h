// An on/off switch: a track with a sliding thumb, teal when on.
#pragma once

#include <QAbstractButton>

namespace nemora {

class DetailsSwitch : public QAbstractButton {
  Q_OBJECT

 public:
  explicit DetailsSwitch(QWidget* parent = nullptr);

  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;
};

}  // namespace nemora
