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

  // Draws a new frame even when nothing changed. A hidden view has nowhere
  // to draw: its frame is reported once the work already queued (such as the
  // application's first widgets) is done, and it is painted when the host
  // shows the window. Painting it off screen as well would only double the
  // cost of the first frame.
  void forceRedraw();

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  void reportFrameWhenIdle();

  Engine& engine_;
  QWidget* root_ = nullptr;
  bool frameReportPending_ = false;
};

}  // namespace tessel::internal
