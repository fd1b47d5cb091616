// Watches the X display for the first top-level window that a program maps.
#pragma once

#include <X11/Xlib.h>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

class MapWatch {
 public:
  using Clock = std::chrono::steady_clock;

  // Opens $DISPLAY and listens for maps of top-level windows: every map that
  // happens after the constructor returns is seen.
  MapWatch();
  ~MapWatch();
  MapWatch(const MapWatch&) = delete;
  MapWatch& operator=(const MapWatch&) = delete;

  // Returns when the first top-level window not owned by another process than
  // pid was mapped. Returns nothing once the deadline passes or stillRunning()
  // says that waiting longer is pointless.
  std::optional<Clock::time_point> waitForMap(int pid, Clock::time_point deadline,
                                              const std::function<bool()>& stillRunning);

 private:
  struct DisplayCloser {
    void operator()(Display* display) const;
  };

  bool ownedByOtherProcess(Window window, int pid);

  std::unique_ptr<Display, DisplayCloser> display_;
  XErrorHandler previousErrorHandler_ = nullptr;
};
