/*
 * Listens on the root window for map events and picks the first window whose _NET_WM_PID does not
 * name another process. The constructor registers for the events, so it has to run before the
 * program starts; waitForMap() then alternates between emptying Xlib's queue and sleeping on the
 * connection. Xlib's error handler is shared by the whole process, so it stays replaced until the
 * destructor restores it.
 */
#include "map_watch.h"

#include <X11/Xatom.h>
#include <poll.h>

#include <algorithm>
#include <cstdlib>
#include <stdexcept>
#include <string>

namespace {

// A window can be gone by the time its owner is asked for; Xlib's default
// handler would end the watcher for that.
int ignoreError(Display*, XErrorEvent*) { return 0; }

struct XFreeDeleter {
  void operator()(unsigned char* data) const { XFree(data); }
};

// Only X traffic wakes poll() early, so this bounds how long the child's end goes unnoticed.
constexpr std::chrono::milliseconds kChildCheckInterval{20};

}  // namespace

void MapWatch::DisplayCloser::operator()(Display* display) const { XCloseDisplay(display); }

MapWatch::MapWatch() : display_(XOpenDisplay(nullptr)) {
  if (!display_) {
    const char* name = std::getenv("DISPLAY");
    throw std::runtime_error(std::string("cannot open the X display ") +
                             (name && *name ? name : "(DISPLAY is not set)"));
  }
  previousErrorHandler_ = XSetErrorHandler(ignoreError);
  XSelectInput(display_.get(), DefaultRootWindow(display_.get()), SubstructureNotifyMask);
  // The selection must be in force before the program starts.
  XSync(display_.get(), False);
}

MapWatch::~MapWatch() { XSetErrorHandler(previousErrorHandler_); }

bool MapWatch::ownedByOtherProcess(Window window, int pid) {
  Display* display = display_.get();
  const Atom pidAtom = XInternAtom(display, "_NET_WM_PID", False);
  Atom type = None;
  int format = 0;
  unsigned long count = 0;
  unsigned long remaining = 0;
  unsigned char* raw = nullptr;
  const int status = XGetWindowProperty(display, window, pidAtom, 0, 1, False, XA_CARDINAL, &type,
                                        &format, &count, &remaining, &raw);
  std::unique_ptr<unsigned char, XFreeDeleter> data(raw);
  // A window manager's frame carries no pid; it is mapped for the client.
  if (status != Success || !data || format != 32 || count != 1) return false;
  // Xlib hands out format 32 items as longs, even where a long has 64 bits.
  const unsigned long owner = *reinterpret_cast<unsigned long*>(data.get());
  return owner != static_cast<unsigned long>(pid);
}

std::optional<MapWatch::Clock::time_point> MapWatch::waitForMap(
    int pid, Clock::time_point deadline, const std::function<bool()>& stillRunning) {
  Display* display = display_.get();
  pollfd connection{ConnectionNumber(display), POLLIN, 0};
  for (;;) {
    // Events already in Xlib's queue no longer make the socket readable, so the queue must be
    // empty before poll().
    while (XPending(display) > 0) {
      XEvent event;
      XNextEvent(display, &event);
      // Override-redirect windows, such as menus and tooltips, bypass the window manager and do
      // not count.
      if (event.type != MapNotify || event.xmap.override_redirect) continue;
      // Taken before the owner is looked up, because that round trip to the server would add to
      // the time.
      const Clock::time_point seen = Clock::now();
      if (!ownedByOtherProcess(event.xmap.window, pid)) return seen;
    }
    // Asked after the queue is empty, so a window mapped just before the program ended still
    // counts.
    if (!stillRunning()) return std::nullopt;
    const Clock::time_point now = Clock::now();
    if (now >= deadline) return std::nullopt;
    // Rounded up, since 0.4 ms left would become 0 and make the loop spin; 300 ms left is cut to
    // 20.
    const auto wait =
        std::min(std::chrono::ceil<std::chrono::milliseconds>(deadline - now), kChildCheckInterval);
    poll(&connection, 1, static_cast<int>(wait.count()));
  }
}
