// The announcement on X11: a window manager that supports
// _NET_REQUEST_FRAME_EXTENTS answers the request by setting the window's
// _NET_FRAME_EXTENTS (left, right, top, bottom) to the frame it will give the
// window, before the window is mapped. Other platforms announce nothing here.
//
// The request is made for a window of our own, never mapped, of the type of
// the application's window (a normal one): the request needs a window on the
// server, and having Qt create the application's own window this early makes
// it place that window by its client area instead of its frame.
#include <xcb/xcb.h>

#include <QGuiApplication>
#include <QWidget>
#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <thread>
#include <vector>

#include "window_decorations.h"

namespace window_size {

namespace {

using namespace std::chrono_literals;

// The window manager answers within a few milliseconds; one that says it
// supports the request but never answers holds the start-up no longer.
constexpr auto kPatience = 250ms;
constexpr auto kPollInterval = 2ms;

template <typename Reply>
using Owned = std::unique_ptr<Reply, decltype(&std::free)>;

template <typename Reply>
Owned<Reply> own(Reply* reply) {
  return Owned<Reply>(reply, &std::free);
}

xcb_atom_t atom(xcb_connection_t* connection, const char* name) {
  const auto reply = own(xcb_intern_atom_reply(
      connection, xcb_intern_atom(connection, 0, static_cast<uint16_t>(std::strlen(name)), name),
      nullptr));
  return reply ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
}

// The 32-bit items of a property of the given type; none when the window
// has no such property.
std::vector<uint32_t> items(xcb_connection_t* connection, xcb_window_t window, xcb_atom_t property,
                            xcb_atom_t type) {
  const auto reply = own(xcb_get_property_reply(
      connection, xcb_get_property(connection, 0, window, property, type, 0, 1024), nullptr));
  if (!reply || reply->type != type || reply->format != 32) return {};
  const auto* first = static_cast<const uint32_t*>(xcb_get_property_value(reply.get()));
  return {first, first + xcb_get_property_value_length(reply.get()) / 4};
}

// An unmapped window that exists as long as this object.
class ProbeWindow {
 public:
  ProbeWindow(xcb_connection_t* connection, xcb_window_t root)
      : connection_(connection), id_(xcb_generate_id(connection)) {
    xcb_create_window(connection, XCB_COPY_FROM_PARENT, id_, root, 0, 0, 1, 1, 0,
                      XCB_WINDOW_CLASS_INPUT_OUTPUT, XCB_COPY_FROM_PARENT, 0, nullptr);
  }
  ~ProbeWindow() {
    xcb_destroy_window(connection_, id_);
    xcb_flush(connection_);
  }
  ProbeWindow(const ProbeWindow&) = delete;
  ProbeWindow& operator=(const ProbeWindow&) = delete;

  xcb_window_t id() const { return id_; }

 private:
  xcb_connection_t* connection_;
  xcb_window_t id_;
};

}  // namespace

QMargins announcedDecorations(const QWidget& window) {
  const auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
  xcb_connection_t* const connection = x11 ? x11->connection() : nullptr;
  if (!connection) return {};
  // Desktops have one X screen, whatever the number of monitors.
  const xcb_screen_t* const screen = xcb_setup_roots_iterator(xcb_get_setup(connection)).data;
  if (!screen) return {};
  const xcb_window_t root = screen->root;
  const xcb_atom_t request = atom(connection, "_NET_REQUEST_FRAME_EXTENTS");
  const xcb_atom_t extents = atom(connection, "_NET_FRAME_EXTENTS");
  const xcb_atom_t type = atom(connection, "_NET_WM_WINDOW_TYPE");
  const xcb_atom_t normal = atom(connection, "_NET_WM_WINDOW_TYPE_NORMAL");
  if (request == XCB_ATOM_NONE || extents == XCB_ATOM_NONE) return {};
  const std::vector<uint32_t> supported =
      items(connection, root, atom(connection, "_NET_SUPPORTED"), XCB_ATOM_ATOM);
  if (std::find(supported.begin(), supported.end(), request) == supported.end()) return {};

  const ProbeWindow probe(connection, root);
  xcb_change_property(connection, XCB_PROP_MODE_REPLACE, probe.id(), type, XCB_ATOM_ATOM, 32, 1,
                      &normal);
  xcb_client_message_event_t message{};
  message.response_type = XCB_CLIENT_MESSAGE;
  message.format = 32;
  message.window = probe.id();
  message.type = request;
  xcb_send_event(connection, 0, root,
                 XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                 reinterpret_cast<const char*>(&message));
  xcb_flush(connection);

  // Polled rather than awaited as an event: Qt's own thread reads the
  // connection's events.
  const auto deadline = std::chrono::steady_clock::now() + kPatience;
  std::vector<uint32_t> frame = items(connection, probe.id(), extents, XCB_ATOM_CARDINAL);
  while (frame.size() != 4 && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(kPollInterval);
    frame = items(connection, probe.id(), extents, XCB_ATOM_CARDINAL);
  }
  if (frame.size() != 4) return {};
  // X11 counts device pixels.
  const qreal ratio = window.devicePixelRatio();
  const auto logical = [ratio](uint32_t pixels) { return qRound(pixels / ratio); };
  return {logical(frame[0]), logical(frame[2]), logical(frame[1]), logical(frame[3])};
}

}  // namespace window_size
