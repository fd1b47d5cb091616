#include "top_level_window_win32.h"

// Needs windows.h before it.
#include <commctrl.h>

#include <optional>
#include <stdexcept>
#include <string>

#include "work_area_fit.h"

namespace window_size {

namespace {

// With the subclass procedure itself, this tells our subclass from others.
constexpr UINT_PTR kSubclassId = 1;

[[noreturn]] void ThrowLastError(const std::string& what) {
  const DWORD error = GetLastError();
  throw std::runtime_error(what + " failed (Windows error " + std::to_string(error) + ").");
}

// GetDpiForWindow came with Windows 10 version 1607, so it is looked up
// rather than imported; where it is missing the values count as pixels.
UINT DpiOf(HWND window) {
  using GetDpiForWindowFunction = UINT(WINAPI*)(HWND);
  const auto getDpiForWindow = reinterpret_cast<GetDpiForWindowFunction>(
      reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"user32.dll"), "GetDpiForWindow")));
  const UINT dpi = getDpiForWindow != nullptr ? getDpiForWindow(window) : 0;
  return dpi != 0 ? dpi : USER_DEFAULT_SCREEN_DPI;
}

// Truncated toward zero as the host scales its opening frame, so the same
// logical values land on the same pixels.
LONG ToPixels(double logical, UINT dpi) {
  return static_cast<LONG>(logical * (static_cast<double>(dpi) / USER_DEFAULT_SCREEN_DPI));
}

// The work area of the monitor that the window is on, or nearest to, in
// physical pixels like the window's own rectangle. None when the system
// cannot tell; the window is then left as asked. It is read inside the
// window procedure too, so it never throws.
std::optional<Box> WorkAreaOf(HWND window) {
  MONITORINFO info{};
  info.cbSize = sizeof(info);
  if (!GetMonitorInfoW(MonitorFromWindow(window, MONITOR_DEFAULTTONEAREST), &info)) {
    return std::nullopt;
  }
  const RECT& work = info.rcWork;
  return Box{work.left, work.top, work.right - work.left, work.bottom - work.top};
}

}  // namespace

Win32TopLevelWindow::Win32TopLevelWindow(HWND inside) : inside(inside) {}

Win32TopLevelWindow::~Win32TopLevelWindow() { stopWatching(); }

void Win32TopLevelWindow::setTitle(const std::u16string& title) {
  static_assert(sizeof(wchar_t) == sizeof(char16_t), "Windows text is UTF-16");
  if (!SetWindowTextW(topLevel(), reinterpret_cast<const wchar_t*>(title.c_str()))) {
    ThrowLastError("Setting the window title");
  }
}

void Win32TopLevelWindow::setFrame(const WindowFrame& frame) {
  const HWND window = topLevel();
  const UINT dpi = DpiOf(window);
  Box pixels{ToPixels(frame.left, dpi), ToPixels(frame.top, dpi), ToPixels(frame.width, dpi),
             ToPixels(frame.height, dpi)};
  if (const std::optional<Box> work = WorkAreaOf(window)) {
    pixels = fitIntoWorkArea(pixels, *work);
  }
  if (!SetWindowPos(window, nullptr, pixels.left, pixels.top, pixels.width, pixels.height,
                    SWP_NOZORDER | SWP_NOACTIVATE)) {
    ThrowLastError("Setting the window frame");
  }
}

void Win32TopLevelWindow::setMinimumSize(const WindowExtent& size) {
  minimum = size;
  applyLimits(topLevel());
}

void Win32TopLevelWindow::setMaximumSize(const WindowExtent& size) {
  maximum = size;
  applyLimits(topLevel());
}

HWND Win32TopLevelWindow::topLevel() const {
  const HWND root = IsWindow(inside) ? GetAncestor(inside, GA_ROOT) : nullptr;
  if (root == nullptr) {
    throw std::runtime_error("The window that holds the view no longer exists.");
  }
  return root;
}

void Win32TopLevelWindow::applyLimits(HWND window) {
  watch(window);
  // Windows checks the limits only when the size changes, so the present
  // size is offered again to bring the window within new limits at once. A
  // minimised or maximised window meets them when it is restored.
  if (IsIconic(window) || IsZoomed(window)) {
    return;
  }
  RECT frame{};
  if (!GetWindowRect(window, &frame) ||
      !SetWindowPos(window, nullptr, 0, 0, frame.right - frame.left, frame.bottom - frame.top,
                    SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE)) {
    ThrowLastError("Applying the window size limits");
  }
}

void Win32TopLevelWindow::watch(HWND window) {
  if (watched == window) {
    return;
  }
  stopWatching();
  if (!SetWindowSubclass(window, watchMessages, kSubclassId, reinterpret_cast<DWORD_PTR>(this))) {
    throw std::runtime_error("The window size limits could not be installed on the window.");
  }
  watched = window;
}

void Win32TopLevelWindow::stopWatching() {
  if (watched != nullptr) {
    RemoveWindowSubclass(watched, watchMessages, kSubclassId);
    watched = nullptr;
  }
}

LRESULT CALLBACK Win32TopLevelWindow::watchMessages(HWND hwnd, UINT message, WPARAM wparam,
                                                    LPARAM lparam, UINT_PTR, DWORD_PTR self) {
  auto* const owner = reinterpret_cast<Win32TopLevelWindow*>(self);
  switch (message) {
    case WM_GETMINMAXINFO: {
      // The window's own handler first, so that our limits have the last word.
      const LRESULT result = DefSubclassProc(hwnd, message, wparam, lparam);
      owner->answerMinMaxInfo(hwnd, *reinterpret_cast<MINMAXINFO*>(lparam));
      return result;
    }
    case WM_NCDESTROY:
      owner->stopWatching();
      break;
    default:
      break;
  }
  return DefSubclassProc(hwnd, message, wparam, lparam);
}

void Win32TopLevelWindow::answerMinMaxInfo(HWND window, MINMAXINFO& info) const {
  const UINT dpi = DpiOf(window);
  const auto limit = [dpi](double logical, LONG& pixels) {
    if (logical >= 0) {
      pixels = ToPixels(logical, dpi);
    }
  };
  limit(minimum.width, info.ptMinTrackSize.x);
  limit(minimum.height, info.ptMinTrackSize.y);
  limit(maximum.width, info.ptMaxTrackSize.x);
  limit(maximum.height, info.ptMaxTrackSize.y);
  // Asked again on every move and resize, so a window taken to a larger
  // monitor gets its full minimum back there.
  const std::optional<Box> work = WorkAreaOf(window);
  if (!work) {
    return;
  }
  if (minimum.width >= 0) {
    info.ptMinTrackSize.x = static_cast<LONG>(fitExtent(info.ptMinTrackSize.x, work->width));
  }
  if (minimum.height >= 0) {
    info.ptMinTrackSize.y = static_cast<LONG>(fitExtent(info.ptMinTrackSize.y, work->height));
  }
}

}  // namespace window_size
