#include "top_level_window_qt.h"

#include <QWidget>

namespace window_size {

namespace {

// The values are the frame of the window, decorations included; Qt sizes
// the client area, so the decorations are taken off where they are known.
QSize frameExtra(const QWidget& window) {
  const QRect frame = window.frameGeometry();
  const QRect client = window.geometry();
  return {frame.width() - client.width(), frame.height() - client.height()};
}

int toExtent(double value, int extra) {
  return value < 0 ? QWIDGETSIZE_MAX : qMax(0, qRound(value) - extra);
}

QSize clientLimit(const QWidget& window, const WindowExtent& size) {
  const QSize extra = frameExtra(window);
  return {toExtent(size.width, extra.width()), toExtent(size.height, extra.height())};
}

}  // namespace

QtTopLevelWindow::QtTopLevelWindow(QWidget& window) : window(window) {}

void QtTopLevelWindow::setTitle(const std::u16string& title) {
  window.setWindowTitle(QString::fromStdU16String(title));
}

void QtTopLevelWindow::setFrame(const WindowFrame& frame) {
  const QSize extra = frameExtra(window);
  window.move(qRound(frame.left), qRound(frame.top));
  window.resize(qRound(frame.width) - extra.width(), qRound(frame.height) - extra.height());
}

void QtTopLevelWindow::setMinimumSize(const WindowExtent& size) {
  window.setMinimumSize(clientLimit(window, size));
}

void QtTopLevelWindow::setMaximumSize(const WindowExtent& size) {
  window.setMaximumSize(clientLimit(window, size));
}

}  // namespace window_size
