// A user's X11 desktop for a test, on a virtual display of its own or on the
// test's: a screen of a given size, openbox as the window manager, and a
// panel along the bottom edge that keeps its strip of the screen, as a task
// bar does. What it starts ends with it.
#pragma once

#include <QProcess>
#include <QProcessEnvironment>
#include <QSize>
#include <QString>
#include <memory>

#include "x11_display.h"

// Openbox on the display of that name ($DISPLAY when empty), with a
// configuration of its own, so that a user's settings play no part.
class WindowManager {
 public:
  explicit WindowManager(const QString& display = {});
  ~WindowManager();
  WindowManager(const WindowManager&) = delete;
  WindowManager& operator=(const WindowManager&) = delete;

  // Empty once the window manager runs; otherwise what went wrong.
  const QString& failure() const { return failure_; }

 private:
  QProcess process_;
  QString failure_;
};

class VirtualDesktop {
 public:
  struct Setup {
    QSize screen;
    bool windowManager = true;
    // The bottom panel's height; no panel when 0.
    int panelHeight = 0;
  };

  // Starts the display, then the window manager and the panel, each once
  // the one before is ready.
  explicit VirtualDesktop(const Setup& setup);
  ~VirtualDesktop();
  VirtualDesktop(const VirtualDesktop&) = delete;
  VirtualDesktop& operator=(const VirtualDesktop&) = delete;

  // Empty once all is ready; otherwise what went wrong.
  const QString& failure() const { return failure_; }
  // The system environment, with DISPLAY naming this desktop.
  QProcessEnvironment environment() const;
  // A connection to it; valid while there is no failure.
  X11Display& display() { return *display_; }
  // Saves what the screen shows as a PNG file (ImageMagick's import).
  bool screenshot(const QString& path) const;

 private:
  QProcess server_;
  QString name_;
  std::unique_ptr<X11Display> display_;
  std::unique_ptr<WindowManager> windowManager_;
  QProcess panel_;
  QString failure_;
};
