// Reads and closes real top-level windows on the X display, as a user's
// window manager would see them.
#pragma once

#include <QRect>
#include <QSize>
#include <QString>
#include <memory>
#include <optional>

struct _XDisplay;

class X11Display {
 public:
  X11Display();
  ~X11Display();
  X11Display(const X11Display&) = delete;
  X11Display& operator=(const X11Display&) = delete;

  bool isOpen() const { return display_ != nullptr; }

  // The first mapped window of the process pid whose title is the given
  // text; other programs on the display may show the same title.
  std::optional<unsigned long> findWindow(const QString& title, qint64 pid) const;
  // The window's frame in root coordinates.
  QRect geometry(unsigned long window) const;
  // The size limits that the window asks of the window manager; an unset
  // limit is empty.
  std::optional<QSize> minimumSize(unsigned long window) const;
  std::optional<QSize> maximumSize(unsigned long window) const;
  // Asks the window to close, as a window manager's close button does.
  void requestClose(unsigned long window) const;

 private:
  _XDisplay* display_;
};
