// Reports every top-level window that is put on the screen from its start
// until a signal ends it, so that a test sees also a window that is shown
// for a moment only.
//
//   x11_map_watch
//
// Prints "watching" once it watches, then a line for each such window:
//   mapped 0xID pid PID title TITLE
// PID is the window's _NET_WM_PID (0 when it has none), TITLE its
// _NET_WM_NAME or WM_NAME.
//
// A window that a program maps as a child of the root is reported by its
// MapNotify there. A window manager takes the windows that it manages into a
// frame of its own before it shows them: their reparenting away from the
// root is the report then, as their own MapNotify goes to the frame.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <poll.h>

#include <csignal>
#include <cstdio>
#include <memory>
#include <string>

namespace {

volatile std::sig_atomic_t g_ended = 0;

void end(int) { g_ended = 1; }

// A window can be gone by the time its properties are read.
int ignoreError(Display*, XErrorEvent*) { return 0; }

struct DisplayCloser {
  void operator()(Display* display) const { XCloseDisplay(display); }
};

// The property's items, or nothing when the window has no such property.
std::string property(Display* display, Window window, const char* name, Atom type) {
  Atom actualType = None;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  if (XGetWindowProperty(display, window, XInternAtom(display, name, False), 0, 1024, False, type,
                         &actualType, &format, &count, &after, &data) != Success ||
      !data) {
    return {};
  }
  const std::unique_ptr<unsigned char, int (*)(void*)> owned(data, XFree);
  if (actualType != type) return {};
  // Xlib hands 32-bit items over as longs.
  const std::size_t itemSize = format == 32 ? sizeof(long) : static_cast<std::size_t>(format / 8);
  return std::string(reinterpret_cast<const char*>(data), count * itemSize);
}

long pidOf(Display* display, Window window) {
  const std::string pid = property(display, window, "_NET_WM_PID", XA_CARDINAL);
  return pid.size() == sizeof(long) ? *reinterpret_cast<const long*>(pid.data()) : 0;
}

std::string titleOf(Display* display, Window window) {
  const std::string title =
      property(display, window, "_NET_WM_NAME", XInternAtom(display, "UTF8_STRING", False));
  return title.empty() ? property(display, window, "WM_NAME", XA_STRING) : title;
}

void report(Display* display, Window window) {
  std::printf("mapped 0x%lx pid %ld title %s\n", window, pidOf(display, window),
              titleOf(display, window).c_str());
  std::fflush(stdout);
}

void handlePending(Display* display, Window root) {
  while (XPending(display) > 0) {
    XEvent event;
    XNextEvent(display, &event);
    if (event.type == MapNotify && event.xmap.event == root) {
      report(display, event.xmap.window);
    } else if (event.type == ReparentNotify && event.xreparent.event == root &&
               event.xreparent.parent != root) {
      report(display, event.xreparent.window);
    }
  }
}

}  // namespace

int main() {
  const std::unique_ptr<Display, DisplayCloser> display(XOpenDisplay(nullptr));
  if (!display) {
    std::fputs("x11_map_watch: no X display\n", stderr);
    return 1;
  }
  Display* const x = display.get();
  XSetErrorHandler(ignoreError);
  std::signal(SIGTERM, end);
  std::signal(SIGINT, end);
  const Window root = DefaultRootWindow(x);
  XSelectInput(x, root, SubstructureNotifyMask);
  XSync(x, False);
  std::puts("watching");
  std::fflush(stdout);

  pollfd connection{ConnectionNumber(x), POLLIN, 0};
  while (!g_ended) {
    handlePending(x, root);
    // A signal interrupts the wait; the loop then ends.
    poll(&connection, 1, 200);
  }
  // Whatever the server sent before the end still counts.
  XSync(x, False);
  handlePending(x, root);
  return 0;
}
