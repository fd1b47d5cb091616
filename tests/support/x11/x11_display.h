// Reads and operates real top-level windows on an X display, as a user's
// window manager and panel see them.
#pragma once

#include <QList>
#include <QRect>
#include <QSize>
#include <QString>
#include <QStringList>
#include <memory>
#include <optional>

struct _XDisplay;

class X11Display {
 public:
  // The display of that name; the one of $DISPLAY when the name is empty.
  explicit X11Display(const QString& name = {});
  ~X11Display();
  X11Display(const X11Display&) = delete;
  X11Display& operator=(const X11Display&) = delete;

  bool isOpen() const { return display_ != nullptr; }

  // The first mapped window of the process pid whose title is the given
  // text; other programs on the display may show the same title.
  std::optional<unsigned long> findWindow(const QString& title, qint64 pid) const;
  // The window's own area, without the window manager's decorations, in root
  // coordinates.
  QRect geometry(unsigned long window) const;
  // The window as the screen shows it: the frame that the window manager
  // drew around it, title bar and borders included; without a window
  // manager, the window itself.
  QRect outerFrame(unsigned long window) const;
  // The size limits that the window asks of the window manager; an unset
  // limit is empty.
  std::optional<QSize> minimumSize(unsigned long window) const;
  std::optional<QSize> maximumSize(unsigned long window) const;
  // Asks the window to close, as a window manager's close button does.
  void requestClose(unsigned long window) const;

  // Whether a window manager that follows the EWMH runs on the display.
  bool hasWindowManager() const;
  // The work area that the window manager computed from the panels
  // (_NET_WORKAREA); none without a window manager.
  std::optional<QRect> workArea() const;
  // Asks the window manager to minimise the window, as its title bar's
  // button does.
  void minimise(unsigned long window) const;
  // Whether the window is minimised: iconic for the window manager, or
  // hidden in its _NET_WM_STATE.
  bool isMinimised(unsigned long window) const;
  // Whether the window is mapped and shown on the screen.
  bool isViewable(unsigned long window) const;
  // The top-level windows from the bottom to the top: the window manager's
  // stacking list of its clients, or without one the root's children.
  QList<unsigned long> stackingOrder() const;

 private:
  _XDisplay* display_;
};
