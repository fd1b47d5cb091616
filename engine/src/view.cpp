#include "view.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QImage>
#include <QPainter>
#include <QTimer>
#include <QVBoxLayout>

#include "engine.h"

namespace tessel::internal {

namespace {

// Height of the band that an off-screen frame is drawn in.
constexpr int kBandHeight = 64;

// The view is the application's window (on Linux its top-level window):
// assistive technology announces it as a window named by its title, not as
// an unnamed pane.
QAccessibleInterface* viewAccessible(const QString&, QObject* object) {
  if (auto* view = qobject_cast<View*>(object)) {
    return new QAccessibleWidget(view, QAccessible::Window);
  }
  return nullptr;
}

}  // namespace

View::View(Engine& engine, QSize size) : engine_(engine) {
  static const bool accessible = [] {
    QAccessible::installFactory(&viewAccessible);
    return true;
  }();
  Q_UNUSED(accessible);
  setAttribute(Qt::WA_OpaquePaintEvent);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  // The view is as large as its host makes it; the application's content
  // never resizes it. On Windows it is a child of the host's window, whose
  // client area it must fill exactly: a minimum taken from the content
  // would grow it past the client area, out of sight, and nothing shrinks
  // it back when the content gets smaller again.
  layout->setSizeConstraint(QLayout::SetNoConstraint);
  resize(size);
}

void View::setRoot(std::unique_ptr<QWidget> root) {
  delete root_;
  root_ = root.release();
  layout()->addWidget(root_);
  update();
}

// A view can be shown yet not on screen: on Windows it is shown inside its
// host's window before the host shows that.
bool View::onScreen() const {
  return isVisible() && windowHandle() && windowHandle()->isExposed();
}

void View::forceRedraw() {
  if (onScreen()) {
    repaintAll();
    return;
  }
  if (offScreenFramePending_) return;
  offScreenFramePending_ = true;
  QTimer::singleShot(0, this, [this] {
    offScreenFramePending_ = false;
    drawOffScreen();
  });
}

// The frame is drawn band by band into one reused image: every pixel of it
// is painted, but the memory that has to be faulted in for it is one band's,
// not the whole view's. The window's backing store draws the frame again
// when the window is shown.
void View::drawOffScreen() {
  if (onScreen()) {
    repaintAll();
    return;
  }
  const qreal ratio = devicePixelRatio();
  QImage band(QSize(width(), kBandHeight) * ratio, QImage::Format_ARGB32_Premultiplied);
  band.setDevicePixelRatio(ratio);
  for (int top = 0; top < height(); top += kBandHeight) {
    render(&band, QPoint(), QRegion(0, top, width(), kBandHeight));
  }
  reportFrameWhenIdle();
}

// Where an opaque root covers the view, Qt does not repaint it for the
// view's own update(); the root is updated as well.
void View::repaintAll() {
  update();
  if (root_) root_->update();
}

bool View::event(QEvent* event) {
  if (event->type() == QEvent::Show && windowHandle() != watchedWindow_) {
    if (watchedWindow_) watchedWindow_->removeEventFilter(this);
    watchedWindow_ = windowHandle();
    if (watchedWindow_) watchedWindow_->installEventFilter(this);
  }
  const bool handled = QWidget::event(event);
  // A shown view is painted by its backing store while this request is
  // handled (after update()).
  if (event->type() == QEvent::UpdateRequest) reportFrameWhenIdle();
  return handled;
}

bool View::eventFilter(QObject* watched, QEvent* event) {
  // The window paints what was exposed while it handles the event; the
  // report is queued behind it.
  if (watched == watchedWindow_ && event->type() == QEvent::Expose && watchedWindow_->isExposed()) {
    reportFrameWhenIdle();
  }
  return QWidget::eventFilter(watched, event);
}

// Shows through where the application has no root yet. Qt skips it where an
// opaque root covers the view, so frames are not counted here.
void View::paintEvent(QPaintEvent*) { QPainter(this).fillRect(rect(), palette().window()); }

void View::reportFrameWhenIdle() {
  if (frameReportPending_) return;
  frameReportPending_ = true;
  QTimer::singleShot(0, this, [this] {
    frameReportPending_ = false;
    engine_.frameDrawn(onScreen());
  });
}

}  // namespace tessel::internal
