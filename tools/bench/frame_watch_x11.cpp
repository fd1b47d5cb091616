#include "frame_watch.h"

#include <X11/Xatom.h>
#include <X11/extensions/Xdamage.h>
#include <poll.h>

#include <algorithm>
#include <cstdlib>
#include <map>
#include <stdexcept>
#include <string>

namespace {

// A window can be gone by the time it is asked about, and input-only
// windows take no damage object; Xlib's default handler would end the
// watcher for either.
int ignoreError(Display*, XErrorEvent*) { return 0; }

struct XFreeDeleter {
  void operator()(unsigned char* data) const { XFree(data); }
};

constexpr std::chrono::milliseconds kChildCheckInterval{20};

}  // namespace

void FrameWatch::DisplayCloser::operator()(Display* display) const { XCloseDisplay(display); }

FrameWatch::FrameWatch() : display_(XOpenDisplay(nullptr)) {
  if (!display_) {
    const char* name = std::getenv("DISPLAY");
    throw std::runtime_error(std::string("cannot open the X display ") +
                             (name && *name ? name : "(DISPLAY is not set)"));
  }
  int errorBase = 0;
  if (!XDamageQueryExtension(display_.get(), &damageEventBase_, &errorBase)) {
    throw std::runtime_error("the X display has no DAMAGE extension");
  }
  previousErrorHandler_ = XSetErrorHandler(ignoreError);
  XSelectInput(display_.get(), DefaultRootWindow(display_.get()), SubstructureNotifyMask);
  // The selection must be in force before the program starts.
  XSync(display_.get(), False);
}

FrameWatch::~FrameWatch() { XSetErrorHandler(previousErrorHandler_); }

bool FrameWatch::ownedByOtherProcess(Window window, int pid) {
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
  const unsigned long owner = *reinterpret_cast<unsigned long*>(data.get());
  return owner != static_cast<unsigned long>(pid);
}

std::optional<FrameWatch::Seen> FrameWatch::waitForFirstFrame(
    int pid, Clock::time_point deadline, const std::function<bool()>& stillRunning) {
  Display* display = display_.get();
  // Top-level windows by id, with the time each was mapped once it was.
  std::map<Window, std::optional<Clock::time_point>> windows;
  pollfd connection{ConnectionNumber(display), POLLIN, 0};
  for (;;) {
    while (XPending(display) > 0) {
      XEvent event;
      XNextEvent(display, &event);
      const Clock::time_point now = Clock::now();
      if (event.type == CreateNotify) {
        if (event.xcreatewindow.override_redirect) continue;
        // Followed from its creation, before anything can be drawn into it.
        XDamageCreate(display, event.xcreatewindow.window, XDamageReportNonEmpty);
        windows.emplace(event.xcreatewindow.window, std::nullopt);
      } else if (event.type == MapNotify) {
        const auto window = windows.find(event.xmap.window);
        if (window != windows.end() && !window->second) window->second = now;
      } else if (event.type == damageEventBase_ + XDamageNotify) {
        const auto& damage = reinterpret_cast<const XDamageNotifyEvent&>(event);
        const auto window = windows.find(damage.drawable);
        if (window == windows.end() || !window->second) continue;
        if (!ownedByOtherProcess(damage.drawable, pid)) return Seen{*window->second, now};
      }
    }
    if (!stillRunning()) return std::nullopt;
    const Clock::time_point now = Clock::now();
    if (now >= deadline) return std::nullopt;
    const auto wait =
        std::min(std::chrono::ceil<std::chrono::milliseconds>(deadline - now), kChildCheckInterval);
    poll(&connection, 1, static_cast<int>(wait.count()));
  }
}
