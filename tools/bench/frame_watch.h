// Watches the X display for the first frame that a program draws into a
// top-level window of its own.
#pragma once

#include <X11/Xlib.h>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

class FrameWatch {
 public:
  using Clock = std::chrono::steady_clock;

  struct Seen {
    Clock::time_point mapped;  // the window appeared on the display
    Clock::time_point drawn;   // the program first drew into it
  };

  // Opens $DISPLAY and follows the top-level windows: every window created
  // after the constructor returns is seen.
  FrameWatch();
  ~FrameWatch();
  FrameWatch(const FrameWatch&) = delete;
  FrameWatch& operator=(const FrameWatch&) = delete;

  // Returns once a mapped top-level window not owned by another process than
  // pid has been drawn into. Returns nothing once the deadline passes or
  // stillRunning() says that waiting longer is pointless.
  std::optional<Seen> waitForFirstFrame(int pid, Clock::time_point deadline,
                                        const std::function<bool()>& stillRunning);

 private:
  struct DisplayCloser {
    void operator()(Display* display) const;
  };

  bool ownedByOtherProcess(Window window, int pid);

  std::unique_ptr<Display, DisplayCloser> display_;
  int damageEventBase_ = 0;
  XErrorHandler previousErrorHandler_ = nullptr;
};
