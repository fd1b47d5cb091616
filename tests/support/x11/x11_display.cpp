/*
 * Finds, measures and steers other programs' windows with plain Xlib requests. The helpers in the
 * unnamed namespace turn a failed request into an empty value, false or 0, so a window that
 * vanishes between two requests only drops out of the result. All X11Display objects share one
 * error handler, installed with the first object and taken back with the last. Apart from
 * isOpen(), the methods use display_ unchecked, so isOpen() has to be true before they are called.
 */
#include "x11_display.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <functional>

namespace {

// Other programs' windows on the shared display can vanish while the tree is
// walked; Xlib's default handler would end the process over such an error.
// A failed request shows as a failed call instead. The handler is the
// process's: the last display to close puts the previous one back.
int ignoreError(Display*, XErrorEvent*) { return 0; }
// The handler that was in force when the count left 0, and the number of X11Display objects alive.
XErrorHandler previousErrorHandler = nullptr;
int openDisplays = 0;

QString windowTitle(Display* display, Window window) {
  char* name = nullptr;
  if (!XFetchName(display, window, &name) || !name) return {};
  const QString title = QString::fromUtf8(name);
  XFree(name);
  return title;
}

// IsViewable asks for more than being mapped: every ancestor has to be mapped too, so a window
// inside an unmapped frame does not count.
bool viewable(Display* display, Window window) {
  XWindowAttributes attributes{};
  return XGetWindowAttributes(display, window, &attributes) && attributes.map_state == IsViewable;
}

// The 32-bit items of the window's property of that type (cardinals, atoms,
// windows); none when the window has no such property.
QList<unsigned long> items(Display* display, Window window, const char* name, Atom type) {
  // True looks the atom up without creating it. None means that no program has used the name yet;
  // it is no valid property, so it must not go into the request below.
  const Atom property = XInternAtom(display, name, True);
  Atom actualType = 0;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  if (property == None ||
      XGetWindowProperty(display, window, property, 0, 1024, False, type, &actualType, &format,
                         &count, &after, &data) != Success ||
      !data) {
    return {};
  }
  // Frees the data on both returns below; the returned list is a copy and outlives it.
  std::unique_ptr<unsigned char, int (*)(void*)> owned(data, XFree);
  if (actualType != type || format != 32) return {};
  // Xlib hands 32-bit items over as longs.
  const auto* first = reinterpret_cast<const unsigned long*>(data);
  return QList<unsigned long>(first, first + count);
}

// Whether the window says, as toolkits do, that process pid shows it.
bool shownBy(Display* display, Window window, qint64 pid) {
  const QList<unsigned long> owner = items(display, window, "_NET_WM_PID", XA_CARDINAL);
  return owner.size() == 1 && static_cast<qint64>(owner.first()) == pid;
}

Window parentOf(Display* display, Window window) {
  Window root = 0, parent = 0;
  Window* children = nullptr;
  unsigned int count = 0;
  if (!XQueryTree(display, window, &root, &parent, &children, &count)) return 0;
  if (children) XFree(children);
  return parent;
}

// A window's rectangle, its border included, in its parent's coordinates.
QRect outerRect(Display* display, Window window) {
  XWindowAttributes attributes{};
  if (!XGetWindowAttributes(display, window, &attributes)) return {};
  return QRect(attributes.x, attributes.y, attributes.width + 2 * attributes.border_width,
               attributes.height + 2 * attributes.border_width);
}

// Depth first, each window before its own children: a window manager may have put the wanted
// window inside a frame, so the root's children are not enough. A subtree that cannot be read
// counts as holding no match.
std::optional<Window> search(Display* display, Window parent, const QString& title, qint64 pid) {
  Window root = 0, ignored = 0;
  Window* children = nullptr;
  unsigned int count = 0;
  if (!XQueryTree(display, parent, &root, &ignored, &children, &count)) return std::nullopt;
  std::unique_ptr<Window, int (*)(void*)> owned(children, XFree);
  for (unsigned int i = 0; i < count; ++i) {
    if (windowTitle(display, children[i]) == title && viewable(display, children[i]) &&
        shownBy(display, children[i], pid)) {
      return children[i];
    }
    if (auto found = search(display, children[i], title, pid)) return found;
  }
  return std::nullopt;
}

}  // namespace

X11Display::X11Display(const QString& name)
    : display_(XOpenDisplay(name.isEmpty() ? nullptr : name.toLocal8Bit().constData())) {
  // Also counts an object whose display failed to open, because the destructor lowers the count
  // all the same.
  if (openDisplays++ == 0) previousErrorHandler = XSetErrorHandler(ignoreError);
}

X11Display::~X11Display() {
  // XCloseDisplay still waits for outstanding requests, so their errors have to meet ignoreError
  // before the old handler returns.
  if (display_) XCloseDisplay(display_);
  if (--openDisplays == 0) XSetErrorHandler(previousErrorHandler);
}

std::optional<unsigned long> X11Display::findWindow(const QString& title, qint64 pid) const {
  XSync(display_, False);
  return search(display_, DefaultRootWindow(display_), title, pid);
}

QRect X11Display::geometry(unsigned long window) const {
  XWindowAttributes attributes{};
  XGetWindowAttributes(display_, window, &attributes);
  int x = 0, y = 0;
  Window child = 0;
  // attributes.x and y are relative to the parent, which is a frame once a window manager has
  // reparented the window. Translating the window's own origin (0, 0) gives root coordinates in
  // either case.
  XTranslateCoordinates(display_, window, DefaultRootWindow(display_), 0, 0, &x, &y, &child);
  return QRect(x, y, attributes.width, attributes.height);
}

std::optional<QSize> X11Display::minimumSize(unsigned long window) const {
  XSizeHints hints{};
  long supplied = 0;
  // The call succeeds when the window has size hints at all; only the flag tells whether this
  // limit is among them.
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
  XEvent event{};
  event.xclient.type = ClientMessage;
  event.xclient.window = window;
  event.xclient.message_type = XInternAtom(display_, "WM_PROTOCOLS", False);
  event.xclient.format = 32;
  event.xclient.data.l[0] = static_cast<long>(XInternAtom(display_, "WM_DELETE_WINDOW", False));
  event.xclient.data.l[1] = CurrentTime;
  // With an empty event mask the server delivers the event to the client that created the window,
  // and that program decides whether to close. No reply is awaited, so XFlush has to push the
  // request out.
  XSendEvent(display_, window, False, NoEventMask, &event);
  XFlush(display_);
}

QRect X11Display::outerFrame(unsigned long window) const {
  const Window root = DefaultRootWindow(display_);
  Window top = window;
  // Climbs until the next parent is the root: a window in a frame in the root ends at the frame.
  // As top is then a child of the root, outerRect's parent coordinates are root coordinates. A
  // failed request gives 0 and ends the climb.
  for (Window parent = parentOf(display_, top); parent != 0 && parent != root;
       parent = parentOf(display_, top)) {
    top = parent;
  }
  return outerRect(display_, top);
}

bool X11Display::hasWindowManager() const {
  return !items(display_, DefaultRootWindow(display_), "_NET_SUPPORTING_WM_CHECK", XA_WINDOW)
              .isEmpty();
}

std::optional<QRect> X11Display::workArea() const {
  // One rectangle a desktop; the first desktop is the one shown.
  const QList<unsigned long> area =
      items(display_, DefaultRootWindow(display_), "_NET_WORKAREA", XA_CARDINAL);
  if (area.size() < 4) return std::nullopt;
  return QRect(static_cast<int>(area[0]), static_cast<int>(area[1]), static_cast<int>(area[2]),
               static_cast<int>(area[3]));
}

void X11Display::minimise(unsigned long window) const {
  XIconifyWindow(display_, window, DefaultScreen(display_));
  XFlush(display_);
}

bool X11Display::isMinimised(unsigned long window) const {
  // WM_STATE names both the property and its type, so the atom is needed before items() can be
  // asked.
  const Atom wmState = XInternAtom(display_, "WM_STATE", True);
  const QList<unsigned long> state =
      wmState == None ? QList<unsigned long>() : items(display_, window, "WM_STATE", wmState);
  const Atom hidden = XInternAtom(display_, "_NET_WM_STATE_HIDDEN", True);
  return (!state.isEmpty() && state.first() == IconicState) ||
         (hidden != None && items(display_, window, "_NET_WM_STATE", XA_ATOM).contains(hidden));
}

bool X11Display::isViewable(unsigned long window) const { return viewable(display_, window); }

QList<unsigned long> X11Display::stackingOrder() const {
  XSync(display_, False);
  const Window root = DefaultRootWindow(display_);
  // Both sources list from bottom to top. The root's children can also include unmapped windows,
  // which the caller has to expect.
  if (hasWindowManager()) return items(display_, root, "_NET_CLIENT_LIST_STACKING", XA_WINDOW);
  Window ignored = 0;
  Window* children = nullptr;
  unsigned int count = 0;
  if (!XQueryTree(display_, root, &ignored, &ignored, &children, &count)) return {};
  std::unique_ptr<Window, int (*)(void*)> owned(children, XFree);
  return QList<unsigned long>(children, children + count);
}
