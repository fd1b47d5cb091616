#include "view.h"

#include <QPainter>
#include <QTimer>
#include <QVBoxLayout>

#include "engine.h"

namespace tessel::internal {

View::View(Engine& engine, QSize size) : engine_(engine) {
  setAttribute(Qt::WA_OpaquePaintEvent);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  resize(size);
}

void View::setRoot(std::unique_ptr<QWidget> root) {
  delete root_;
  root_ = root.release();
  layout()->addWidget(root_);
  update();
}

void View::forceRedraw() {
  if (isVisible()) {
    update();
    return;
  }
  reportFrameWhenIdle();
}

void View::paintEvent(QPaintEvent*) {
  QPainter(this).fillRect(rect(), palette().window());
  // The children paint after this widget; report the frame once the whole
  // paint pass is over.
  reportFrameWhenIdle();
}

void View::reportFrameWhenIdle() {
  if (frameReportPending_) return;
  frameReportPending_ = true;
  QTimer::singleShot(0, this, [this] {
    frameReportPending_ = false;
    engine_.frameDrawn();
  });
}

}  // namespace tessel::internal
