// A hidden top-level window of the main thread: the system sends the
// session's end to top-level windows only (a message-only window hears
// nothing of it), and the event loop of the thread dispatches their
// messages, so the window needs no pump of its own.
#include <windows.h>

#include <QString>

#include "diagnostics.h"
#include "session_end.h"
#include "wizard_texts.h"

namespace nemora::flash {

namespace {

// The tests find the window by its class.
constexpr wchar_t kWindowClass[] = L"NEMORA01_FLASH_SESSION_WINDOW";

}  // namespace

struct SessionEnd::Window {
  std::function<void()> ends;
  bool writing = false;
  bool ended = false;
  HWND handle = nullptr;

  static LRESULT CALLBACK procedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
    auto* self = reinterpret_cast<Window*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    if (self && message == WM_QUERYENDSESSION) {
      // An end that cannot wait is let through: asking would only lose the
      // moment left to stop the writes on WM_ENDSESSION.
      return self->writing && (lparam & ENDSESSION_CRITICAL) == 0 ? FALSE : TRUE;
    }
    if (self && message == WM_ENDSESSION) {
      if (wparam && !self->ended) {
        self->ended = true;
        self->ends();
      }
      return 0;
    }
    return DefWindowProcW(window, message, wparam, lparam);
  }
};

SessionEnd::SessionEnd(std::function<void()> ends) : window_(std::make_unique<Window>()) {
  window_->ends = std::move(ends);
  const HINSTANCE instance = GetModuleHandleW(nullptr);
  WNDCLASSEXW windowClass{};
  windowClass.cbSize = sizeof windowClass;
  windowClass.lpfnWndProc = &Window::procedure;
  windowClass.hInstance = instance;
  windowClass.lpszClassName = kWindowClass;
  // Registered once for the process; a second registration of the same
  // class fails harmlessly.
  RegisterClassExW(&windowClass);
  // Never shown: WS_OVERLAPPED without WS_VISIBLE.
  window_->handle = CreateWindowExW(0, kWindowClass, L"nemora01-flash", WS_OVERLAPPED, 0, 0, 0,
                                    0, nullptr, nullptr, instance, nullptr);
  if (!window_->handle) {
    // The writes do not depend on it; only a sign-out would end them
    // unannounced, as it ends any program.
    debugLine(QStringLiteral("No window to hear of the session's end: error %1")
                  .arg(GetLastError()));
    return;
  }
  SetWindowLongPtrW(window_->handle, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(window_.get()));
}

SessionEnd::~SessionEnd() {
  if (!window_->handle) return;
  setWriting(false);
  DestroyWindow(window_->handle);
}

void SessionEnd::setWriting(bool writing) {
  if (!window_->handle || writing == window_->writing) return;
  window_->writing = writing;
  if (!writing) {
    ShutdownBlockReasonDestroy(window_->handle);
    return;
  }
  const QString& reason = texts::kSessionEndDuringWrite;
  if (!ShutdownBlockReasonCreate(window_->handle,
                                 reinterpret_cast<const wchar_t*>(reason.utf16()))) {
    // The end is still held back by the answer to WM_QUERYENDSESSION; the
    // system only cannot show why.
    debugLine(QStringLiteral("The system did not take the reason to hold the session's end: ") +
              reason);
  }
}

}  // namespace nemora::flash
