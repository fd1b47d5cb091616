// The box that shows the uploader's log: 800 wide, a grey border 1 wide with
// corners of radius 4, teal and 2 wide while the log has keyboard focus. When
// it is switched off, its space stays empty so that nothing around it moves.
#pragma once

#include <QWidget>

namespace nemora {

class LogView;

class LogBox : public QWidget {
  Q_OBJECT

 public:
  explicit LogBox(QWidget* parent = nullptr);

  void setBoxHeight(int height);
  void setShown(bool shown);
  bool isShown() const { return shown_; }
  LogView* view() const { return view_; }

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  LogView* view_;
  bool shown_ = false;
};

}  // namespace nemora
