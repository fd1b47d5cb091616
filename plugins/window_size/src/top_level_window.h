// What the window-size plug-in asks of the top-level window that holds the
// view. On Linux that is the view's own window and Qt reaches it; on Windows
// the view is a child of the host's window, which only Win32 calls reach.
// This interface keeps both sides free of each other's toolkit.
#pragma once

#include <string>

namespace window_size {

// The window's outer rectangle, decorations included, in logical units: one
// unit is one pixel at 96 DPI, the application's own unit.
struct WindowFrame {
  double left = 0;
  double top = 0;
  double width = 0;
  double height = 0;
};

// A limit on the window's outer size in logical units. A negative component
// sets no limit of ours in that direction.
struct WindowExtent {
  double width = -1;
  double height = -1;
};

class TopLevelWindow {
 public:
  virtual ~TopLevelWindow() = default;

  // Each request throws std::runtime_error when the window cannot take it.
  virtual void setTitle(const std::u16string& title) = 0;
  // A frame and a minimum size are fitted to the work area of the monitor
  // that the window is on (work_area_fit.h): on a monitor too small for what
  // the application asks, the window still shows whole, and a minimum of the
  // frame's own size still equals the frame.
  virtual void setFrame(const WindowFrame& frame) = 0;
  virtual void setMinimumSize(const WindowExtent& size) = 0;
  virtual void setMaximumSize(const WindowExtent& size) = 0;
};

}  // namespace window_size
