#include "window_decorations.h"

#include <QWidget>

namespace window_size {

WindowDecorations::WindowDecorations(QWidget& window) : window_(window) {}

QMargins WindowDecorations::margins() {
  const QRect frame = window_.frameGeometry();
  const QRect client = window_.geometry();
  if (frame != client) {
    return {client.left() - frame.left(), client.top() - frame.top(),
            frame.right() - client.right(), frame.bottom() - client.bottom()};
  }
  // Without a window manager nothing frames the window and nothing
  // announces a frame: the question is not asked again for that.
  if (!asked_) {
    announced_ = announcedDecorations(window_);
    asked_ = true;
  }
  return announced_;
}

}  // namespace window_size
