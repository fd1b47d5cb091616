// The engine's view: a widget that shows the application's root and tells
// the engine when a frame has been drawn.
#pragma once

#include <QPointer>
#include <QWidget>
#include <QWindow>
#include <memory>

namespace tessel::internal {

class Engine;

class View : public QWidget {
  Q_OBJECT

 public:
  View(Engine& engine, QSize size);

  void setRoot(std::unique_ptr<QWidget> root);
  QWidget* root() const { return root_; }

  // Draws a new frame even when nothing changed. A view that is not on
  // screen has no surface: once the work already queued (such as the
  // application's first widgets) is done, its frame is drawn off screen, so
  // that a host can wait for the first frame before it shows the window.
  void forceRedraw();

 protected:
  bool event(QEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

 private:
  bool onScreen() const;
  void drawOffScreen();
  void repaintAll();
  void reportFrameWhenIdle();

  Engine& engine_;
  QWidget* root_ = nullptr;
  QPointer<QWindow> watchedWindow_;
  bool offScreenFramePending_ = false;
  bool frameReportPending_ = false;
};

}  // namespace tessel::internal
