// The engine's view: a widget that shows the application's root and tells
// the engine when a frame has been drawn.
#pragma once

#include <QWidget>
#include <memory>

namespace tessel::internal {

class Engine;

class View : public QWidget {
  Q_OBJECT

 public:
  View(Engine& engine, QSize size);

  void setRoot(std::unique_ptr<QWidget> root);
  QWidget* root() const { return root_; }

  // Draws a new frame even when nothing changed. A hidden view draws it
  // off screen, so that a host can wait for the first frame before it shows
  // the window.
  void forceRedraw();

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  Engine& engine_;
  QWidget* root_ = nullptr;
  bool frameReportPending_ = false;
};

}  // namespace tessel::internal
