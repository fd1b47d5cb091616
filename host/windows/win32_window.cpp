#include "win32_window.h"

#include <tessel/tessel_engine.h>

#include <memory>
#include <type_traits>

#include "dpi_scale.h"
#include "resource.h"
#include "theme_mode.h"

namespace {

constexpr wchar_t kWindowClassName[] = L"TESSEL_RUNNER_WIN32_WINDOW";

struct WindowClassState {
  bool classRegistered = false;
};

// Created on first use and never freed: a window may still be destroyed
// while static objects are being torn down at process exit.
WindowClassState& ClassState() {
  static WindowClassState* const state = new WindowClassState();
  return *state;
}

struct LibraryDeleter {
  void operator()(HMODULE library) const { FreeLibrary(library); }
};
using LibraryHandle = std::unique_ptr<std::remove_pointer_t<HMODULE>, LibraryDeleter>;

// Windows 10 before the Creators Update only scales the title bar and frame of
// a per-monitor-aware window when asked, and older systems lack the call
// altogether, so it is looked up by name rather than imported.
void EnableNonClientDpiScalingIfAvailable(HWND hwnd) {
  const LibraryHandle user32(LoadLibraryA("User32.dll"));
  if (!user32) {
    return;
  }
  using EnableNonClientDpiScalingFunction = BOOL(WINAPI*)(HWND);
  const auto enableNonClientDpiScaling = reinterpret_cast<EnableNonClientDpiScalingFunction>(
      reinterpret_cast<void*>(GetProcAddress(user32.get(), "EnableNonClientDpiScaling")));
  if (enableNonClientDpiScaling != nullptr) {
    enableNonClientDpiScaling(hwnd);
  }
}

}  // namespace

Win32Window::Win32Window() { ++liveWindowCount; }

Win32Window::~Win32Window() {
  --liveWindowCount;
  Destroy();
}

bool Win32Window::Create(const std::wstring& title, const LogicalPoint& origin,
                         const LogicalSize& size) {
  Destroy();

  if (!ClassState().classRegistered) {
    RegisterWindowClass();
    ClassState().classRegistered = true;
  }

  const POINT target{origin.x, origin.y};
  const HMONITOR monitor = MonitorFromPoint(target, MONITOR_DEFAULTTONEAREST);
  const double scale = DpiScale(TesselDesktopGetDpiForMonitor(monitor));

  const HWND window = CreateWindowExW(0, kWindowClassName, title.c_str(), WS_OVERLAPPEDWINDOW,
                                      ScaleToDpi(origin.x, scale), ScaleToDpi(origin.y, scale),
                                      ScaleToDpi(size.width, scale), ScaleToDpi(size.height, scale),
                                      nullptr, nullptr, GetModuleHandleW(nullptr), this);
  if (window == nullptr) {
    return false;
  }

  ApplyThemeMode(window);
  return OnCreated();
}

bool Win32Window::Show() { return ShowWindow(windowHandle, SW_SHOWNORMAL) != 0; }

void Win32Window::Destroy() {
  OnDestroying();

  if (windowHandle != nullptr) {
    // WM_DESTROY arrives inside this call and runs Destroy once more.
    DestroyWindow(windowHandle);
    windowHandle = nullptr;
  }
  if (liveWindowCount == 0) {
    UnregisterClassW(kWindowClassName, nullptr);
    ClassState().classRegistered = false;
  }
}

void Win32Window::SetQuitOnDestroy(bool quit) { quitOnDestroy = quit; }

void Win32Window::RegisterWindowClass() {
  const HINSTANCE instance = GetModuleHandleW(nullptr);
  WNDCLASSW windowClass{};
  windowClass.style = CS_HREDRAW | CS_VREDRAW;
  windowClass.lpfnWndProc = WindowProc;
  windowClass.cbClsExtra = 0;
  windowClass.cbWndExtra = 0;
  windowClass.hInstance = instance;
  windowClass.hIcon = LoadIconW(instance, MAKEINTRESOURCEW(IDI_APP_ICON));
  windowClass.hCursor = LoadCursorW(nullptr, IDC_ARROW);
  windowClass.hbrBackground = nullptr;
  windowClass.lpszMenuName = nullptr;
  windowClass.lpszClassName = kWindowClassName;
  // A failure shows as a failed CreateWindowExW right after.
  RegisterClassW(&windowClass);
}

LRESULT CALLBACK Win32Window::WindowProc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
  if (message == WM_NCCREATE) {
    const auto* creation = reinterpret_cast<const CREATESTRUCTW*>(lparam);
    auto* self = static_cast<Win32Window*>(creation->lpCreateParams);
    SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
    EnableNonClientDpiScalingIfAvailable(hwnd);
    self->windowHandle = hwnd;
    return DefWindowProcW(hwnd, message, wparam, lparam);
  }
  // Messages before WM_NCCREATE, such as WM_GETMINMAXINFO, find no object yet.
  if (auto* self = reinterpret_cast<Win32Window*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA))) {
    return self->HandleMessage(hwnd, message, wparam, lparam);
  }
  return DefWindowProcW(hwnd, message, wparam, lparam);
}

LRESULT Win32Window::HandleMessage(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
  switch (message) {
    case WM_DESTROY:
      windowHandle = nullptr;
      Destroy();
      if (quitOnDestroy) {
        PostQuitMessage(0);
      }
      return 0;

    case WM_SIZE:
      if (childContent != nullptr) {
        FitContentToClientArea();
      }
      return 0;

    case WM_ACTIVATE:
      // Deactivation too: the focus must be back on the content when the
      // window is next activated, whatever took it in between.
      if (childContent != nullptr) {
        SetFocus(childContent);
      }
      return 0;

    case WM_DPICHANGED: {
      const auto* suggested = reinterpret_cast<const RECT*>(lparam);
      SetWindowPos(hwnd, nullptr, suggested->left, suggested->top,
                   suggested->right - suggested->left, suggested->bottom - suggested->top,
                   SWP_NOZORDER | SWP_NOACTIVATE);
      return 0;
    }

    case WM_DWMCOLORIZATIONCOLORCHANGED:
      ApplyThemeMode(hwnd);
      return 0;

    default:
      return DefWindowProcW(hwnd, message, wparam, lparam);
  }
}

bool Win32Window::OnCreated() { return true; }

void Win32Window::OnDestroying() {}

void Win32Window::AttachContent(HWND content) {
  childContent = content;
  SetParent(content, windowHandle);
  FitContentToClientArea();
  SetFocus(content);
}

RECT Win32Window::ClientBounds() const {
  RECT bounds{};
  GetClientRect(windowHandle, &bounds);
  return bounds;
}

void Win32Window::FitContentToClientArea() {
  const RECT bounds = ClientBounds();
  MoveWindow(childContent, bounds.left, bounds.top, bounds.right - bounds.left,
             bounds.bottom - bounds.top, TRUE);
}
