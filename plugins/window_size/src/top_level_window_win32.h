// The Windows side: the engine's view is a child window that the host has
// re-parented into its own top-level window, so the requests go to the root
// of the view's window.
#pragma once

#include <windows.h>

#include "top_level_window.h"

namespace window_size {

// The values are logical units, scaled by the DPI of the top-level window
// when they are applied. The limits stay logical and are scaled on every
// WM_GETMINMAXINFO, so they still hold after the window has moved to a
// monitor of another scale.
class Win32TopLevelWindow final : public TopLevelWindow {
 public:
  // inside: a window within the top-level window, such as the view; not
  // owned. The top-level window is looked up on each request, because the
  // host re-parents the view only after the plug-in has been registered.
  explicit Win32TopLevelWindow(HWND inside);
  ~Win32TopLevelWindow() override;

  Win32TopLevelWindow(const Win32TopLevelWindow&) = delete;
  Win32TopLevelWindow& operator=(const Win32TopLevelWindow&) = delete;

  void setTitle(const std::u16string& title) override;
  void setFrame(const WindowFrame& frame) override;
  void setMinimumSize(const WindowExtent& size) override;
  void setMaximumSize(const WindowExtent& size) override;

 private:
  static LRESULT CALLBACK watchMessages(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam,
                                        UINT_PTR id, DWORD_PTR self);

  HWND topLevel() const;
  void applyLimits(HWND window);
  void watch(HWND window);
  void stopWatching();
  void answerMinMaxInfo(HWND window, MINMAXINFO& info) const;

  HWND inside;
  // The window whose WM_GETMINMAXINFO this object answers through its
  // subclass; null while there is none.
  HWND watched = nullptr;
  WindowExtent minimum;
  WindowExtent maximum;
};

}  // namespace window_size
