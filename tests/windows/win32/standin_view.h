#pragma once

#include <windows.h>

#include <functional>
#include <memory>
#include <type_traits>

struct WindowDestroyer {
  void operator()(HWND window) const { DestroyWindow(window); }
};
using WindowHandle = std::unique_ptr<std::remove_pointer_t<HWND>, WindowDestroyer>;

struct GdiObjectDeleter {
  void operator()(HGDIOBJ object) const { DeleteObject(object); }
};
using BitmapHandle = std::unique_ptr<std::remove_pointer_t<HBITMAP>, GdiObjectDeleter>;

// The stand-in engine's view: a plain child window that shows the last frame
// the engine drew. A frame is drawn into a bitmap when one is requested, the
// way a real engine renders off screen, because a hidden window gets no
// WM_PAINT and the host keeps its window hidden until the first frame.
class StandInView {
 public:
  // Runs after each frame has been drawn.
  using FrameDrawn = std::function<void(HWND view, int frameNumber)>;

  StandInView(int width, int height, FrameDrawn frameDrawn);
  ~StandInView();

  HWND Window() const { return view.get(); }

  // Draws a frame at once.
  void DrawFrame();
  // Draws a frame from the message loop, as an engine's raster thread would.
  void RequestFrame();

 private:
  static LRESULT CALLBACK ViewProc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam);
  void Paint(HWND hwnd);

  FrameDrawn frameDrawn;
  int frameCount = 0;
  BitmapHandle frame;
  SIZE frameSize{};
  // The view needs a parent before the host adopts it; this hidden window is
  // that parent.
  WindowHandle parking;
  WindowHandle view;
};
