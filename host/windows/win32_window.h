#pragma once

#include <windows.h>

#include <cstdint>
#include <string>

// A position in logical units: one unit is one pixel at 96 DPI.
struct LogicalPoint {
  std::int32_t x = 0;
  std::int32_t y = 0;
};

// The outer size of a window, frame and title bar included, in logical units.
struct LogicalSize {
  std::int32_t width = 0;
  std::int32_t height = 0;
};

// The host's DPI-aware top-level window. It routes every message of its
// native window to HandleMessage, keeps one content window filling the client
// area, and lets a derived class supply that content once the native window
// exists.
class Win32Window {
 public:
  Win32Window();
  virtual ~Win32Window();

  Win32Window(const Win32Window&) = delete;
  Win32Window& operator=(const Win32Window&) = delete;

  // Creates the native window hidden, at origin and size scaled to the DPI of
  // the monitor that holds origin. True when the window exists and OnCreated
  // agreed.
  bool Create(const std::wstring& title, const LogicalPoint& origin, const LogicalSize& size);

  bool Show();

  // Destroys the native window if there still is one; unregisters the window
  // class once no window object is left.
  void Destroy();

  void SetQuitOnDestroy(bool quit);

  HWND GetHandle() const { return windowHandle; }

 protected:
  virtual LRESULT HandleMessage(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam);

  // Runs once the native window exists; its result becomes Create's result.
  virtual bool OnCreated();

  // Runs first in Destroy. One destruction can run it twice, so a second call
  // must find nothing left to do.
  virtual void OnDestroying();

  // Makes content the content window: re-parented, filling the client area,
  // focused. The window is not owned.
  void AttachContent(HWND content);

  RECT ClientBounds() const;

 private:
  static LRESULT CALLBACK WindowProc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam);
  static void RegisterWindowClass();

  void FitContentToClientArea();

  // Touched only on the window thread, so it needs no lock.
  static inline std::int32_t liveWindowCount = 0;

  bool quitOnDestroy = false;
  HWND windowHandle = nullptr;
  HWND childContent = nullptr;
};
