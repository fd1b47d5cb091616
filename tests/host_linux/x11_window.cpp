/*
 * Finds another process's window on an X display, reads its place and size limits, and asks it to
 * close. findWindow walks the window tree down from the root, and the id it returns is what the
 * other methods take. They all share one connection, which must have been opened successfully
 * before any of them is called. The constructor also replaces Xlib's error handler for the whole
 * process, and the destructor puts the previous one back.
 */
#include "x11_window.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <functional>

namespace {

// Other programs' windows on the shared display can vanish while the tree is
// walked; Xlib's default handler would end the process over such an error.
// A failed request shows as a failed call instead.
int ignoreError(Display*, XErrorEvent*) { return 0; }
XErrorHandler previousErrorHandler = nullptr;

// A window without a name gives an empty title, so it cannot match a title that has text.
QString windowTitle(Display* display, Window window) {
  char* name = nullptr;
  if (!XFetchName(display, window, &name) || !name) return {};
  const QString title = QString::fromUtf8(name);
  XFree(name);
  return title;
}

// IsViewable requires the window and all its ancestors to be mapped, so a mapped window inside a
// hidden one does not count.
bool isViewable(Display* display, Window window) {
  XWindowAttributes attributes{};
  return XGetWindowAttributes(display, window, &attributes) && attributes.map_state == IsViewable;
}

// Whether the window says, as toolkits do, that process pid shows it.
bool shownBy(Display* display, Window window, qint64 pid) {
  // True asks for the atom only if it already exists. None then means that no window can carry the
  // property.
  const Atom property = XInternAtom(display, "_NET_WM_PID", True);
  Atom type = 0;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  if (property == None ||
      XGetWindowProperty(display, window, property, 0, 1, False, XA_CARDINAL, &type, &format,
                         &count, &after, &data) != Success ||
      !data) {
    return false;
  }
  std::unique_ptr<unsigned char, int (*)(void*)> owned(data, XFree);
  // Xlib hands 32-bit properties over as longs.
  return format == 32 && count == 1 && *reinterpret_cast<const long*>(data) == pid;
}

// Searches depth first, testing each child before its descendants but never the parent itself. The
// descent is needed because a window manager may put a program's window inside a frame of its own.
std::optional<Window> search(Display* display, Window parent, const QString& title, qint64 pid) {
  Window root = 0, ignored = 0;
  Window* children = nullptr;
  unsigned int count = 0;
  // A window that has vanished ends only its own branch, and the caller goes on with the next
  // sibling.
  if (!XQueryTree(display, parent, &root, &ignored, &children, &count)) return std::nullopt;
  std::unique_ptr<Window, int (*)(void*)> owned(children, XFree);
  for (unsigned int i = 0; i < count; ++i) {
    if (windowTitle(display, children[i]) == title && isViewable(display, children[i]) &&
        shownBy(display, children[i], pid)) {
      return children[i];
    }
    if (auto found = search(display, children[i], title, pid)) return found;
  }
  return std::nullopt;
}

}  // namespace

X11Display::X11Display() : display_(XOpenDisplay(nullptr)) {
  previousErrorHandler = XSetErrorHandler(ignoreError);
}

X11Display::~X11Display() {
  // Closing comes first because it can still bring in errors from earlier requests, which
  // ignoreError has to absorb.
  if (display_) XCloseDisplay(display_);
  XSetErrorHandler(previousErrorHandler);
}

std::optional<unsigned long> X11Display::findWindow(const QString& title, qint64 pid) const {
  // Waits until the server has handled all earlier requests; False keeps queued events.
  XSync(display_, False);
  return search(display_, DefaultRootWindow(display_), title, pid);
}

QRect X11Display::geometry(unsigned long window) const {
  XWindowAttributes attributes{};
  XGetWindowAttributes(display_, window, &attributes);
  // The attributes give a position relative to the parent, which may be a frame, so the window's
  // own corner is translated to root coordinates instead.
  int x = 0, y = 0;
  Window child = 0;
  XTranslateCoordinates(display_, window, DefaultRootWindow(display_), 0, 0, &x, &y, &child);
  return QRect(x, y, attributes.width, attributes.height);
}

std::optional<QSize> X11Display::minimumSize(unsigned long window) const {
  XSizeHints hints{};
  long supplied = 0;
  // The flag tells whether the program set a minimum at all; without it the two fields mean
  // nothing.
  if (!XGetWMNormalHints(display_, window, &hints, &supplied) || !(hints.flags & PMinSize)) {
    return std::nullopt;
  }
  return QSize(hints.min_width, hints.min_height);
}

std::optional<QSize> X11Display::maximumSize(unsigned long window) const {
  XSizeHints hints{};
  long supplied = 0;
  if (!XGetWMNormalHints(display_, window, &hints, &supplied) || !(hints.flags & PMaxSize)) {
    return std::nullopt;
  }
  return QSize(hints.max_width, hints.max_height);
}

void X11Display::requestClose(unsigned long window) const {
  // This is the message a window manager sends for its close button: the program is asked to close
  // and can react, whereas destroying the window would bypass it.
  XEvent event{};
  event.xclient.type = ClientMessage;
  event.xclient.window = window;
  event.xclient.message_type = XInternAtom(display_, "WM_PROTOCOLS", False);
  event.xclient.format = 32;
  event.xclient.data.l[0] = static_cast<long>(XInternAtom(display_, "WM_DELETE_WINDOW", False));
  event.xclient.data.l[1] = CurrentTime;
  XSendEvent(display_, window, False, NoEventMask, &event);
  // Xlib buffers requests, so without the flush the message could stay unsent while the caller
  // waits for the program to end.
  XFlush(display_);
}
