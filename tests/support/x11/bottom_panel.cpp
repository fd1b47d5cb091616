// A panel along the bottom edge of the screen that keeps its height for
// itself, as a desktop's task bar does: a dock window with a strut, from
// which the window manager computes the work area (_NET_WORKAREA).
//
//   x11_bottom_panel HEIGHT
//
// Prints "panel 0xID" once the panel is mapped, and stays until a signal
// ends it.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <initializer_list>
#include <memory>

namespace {

struct DisplayCloser {
  void operator()(Display* display) const { XCloseDisplay(display); }
};

void setCardinals(Display* display, Window window, const char* name, const long* values,
                  int count) {
  XChangeProperty(display, window, XInternAtom(display, name, False), XA_CARDINAL, 32,
                  PropModeReplace, reinterpret_cast<const unsigned char*>(values), count);
}

}  // namespace

int main(int argc, char** argv) {
  const long height = argc == 2 ? std::strtol(argv[1], nullptr, 10) : 0;
  if (height <= 0) {
    std::fputs("usage: x11_bottom_panel HEIGHT\n", stderr);
    return 2;
  }
  const std::unique_ptr<Display, DisplayCloser> display(XOpenDisplay(nullptr));
  if (!display) {
    std::fputs("x11_bottom_panel: no X display\n", stderr);
    return 1;
  }
  Display* const x = display.get();
  const int screen = DefaultScreen(x);
  const long width = DisplayWidth(x, screen);
  const long top = DisplayHeight(x, screen) - height;

  XSetWindowAttributes attributes{};
  attributes.background_pixel = 0x303030;
  const Window panel =
      XCreateWindow(x, RootWindow(x, screen), 0, static_cast<int>(top),
                    static_cast<unsigned>(width), static_cast<unsigned>(height), 0, CopyFromParent,
                    InputOutput, CopyFromParent, CWBackPixel, &attributes);
  XStoreName(x, panel, "bottom panel");
  // Where it is: a window manager places a window without this hint itself.
  XSizeHints place{};
  place.flags = USPosition | USSize;
  place.x = 0;
  place.y = static_cast<int>(top);
  place.width = static_cast<int>(width);
  place.height = static_cast<int>(height);
  XSetWMNormalHints(x, panel, &place);

  const Atom dock = XInternAtom(x, "_NET_WM_WINDOW_TYPE_DOCK", False);
  XChangeProperty(x, panel, XInternAtom(x, "_NET_WM_WINDOW_TYPE", False), XA_ATOM, 32,
                  PropModeReplace, reinterpret_cast<const unsigned char*>(&dock), 1);
  // left, right, top, bottom; then the start and end of each side's span.
  const long strut[12] = {0, 0, 0, height, 0, 0, 0, 0, 0, 0, 0, width - 1};
  setCardinals(x, panel, "_NET_WM_STRUT_PARTIAL", strut, 12);
  setCardinals(x, panel, "_NET_WM_STRUT", strut, 4);

  XMapWindow(x, panel);
  XSync(x, False);
  std::printf("panel 0x%lx\n", panel);
  std::fflush(stdout);

  // Nothing to draw beyond the background; the X server keeps the window
  // until this connection closes.
  sigset_t ending;
  sigemptyset(&ending);
  for (const int signal : {SIGTERM, SIGINT, SIGHUP}) sigaddset(&ending, signal);
  sigprocmask(SIG_BLOCK, &ending, nullptr);
  int received = 0;
  sigwait(&ending, &received);
  return 0;
}
