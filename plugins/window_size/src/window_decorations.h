// What the window manager puts around a top-level window on Linux: its title
// bar and borders. The plug-in's frames include them, but Qt learns them
// only once the window manager has framed the window, which is after it has
// been mapped; a window sized before that would be too large by them.
#pragma once

#include <QMargins>

class QWidget;

namespace window_size {

// The decorations of window, in Qt's logical pixels: the frame that Qt
// reports once the window is framed; before that, what the window manager
// announces it will draw (X11's _NET_REQUEST_FRAME_EXTENTS), asked for once
// and kept. Zero where neither tells.
class WindowDecorations {
 public:
  // window must outlive this object.
  explicit WindowDecorations(QWidget& window);

  QMargins margins();

 private:
  QWidget& window_;
  bool asked_ = false;
  QMargins announced_;
};

// The decorations that the window manager announces for a normal top-level
// window like window, which need not exist on the display yet; zero margins
// when none are announced.
QMargins announcedDecorations(const QWidget& window);

}  // namespace window_size
