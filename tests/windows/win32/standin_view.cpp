/*
 * Provides a child window that draws numbered test frames. DrawFrame paints into an off-screen
 * bitmap, invalidates the window and reports the frame through the function given at construction;
 * Paint later copies that bitmap to the screen. RequestFrame only posts a message, so its frame
 * appears once the thread retrieves messages, while a direct DrawFrame call works at once.
 * ViewProc finds its object through the window's user data, so the object must stay at its address
 * while the window exists.
 */
#include "standin_view.h"

#include <string>

#include "standin_log.h"

namespace {

constexpr wchar_t kViewClassName[] = L"TesselStandInView";
constexpr UINT kDrawFrameMessage = WM_APP + 1;

// A DC from GetDC goes back with ReleaseDC, which needs the window as well; one from
// CreateCompatibleDC is deleted. Hence two deleters.
struct DcReleaser {
  HWND window;
  void operator()(HDC dc) const { ReleaseDC(window, dc); }
};
struct DcDeleter {
  void operator()(HDC dc) const { DeleteDC(dc); }
};
using MemoryDc = std::unique_ptr<std::remove_pointer_t<HDC>, DcDeleter>;
using BrushHandle = std::unique_ptr<std::remove_pointer_t<HBRUSH>, GdiObjectDeleter>;

void FillColour(HDC dc, const RECT& area, COLORREF colour) {
  const BrushHandle brush(CreateSolidBrush(colour));
  FillRect(dc, &area, brush.get());
}

}  // namespace

StandInView::StandInView(int width, int height, FrameDrawn frameDrawn)
    : frameDrawn(std::move(frameDrawn)) {
  WNDCLASSW windowClass{};
  windowClass.lpfnWndProc = ViewProc;
  windowClass.hInstance = GetModuleHandleW(nullptr);
  windowClass.hCursor = LoadCursorW(nullptr, IDC_ARROW);
  windowClass.lpszClassName = kViewClassName;
  // Fails harmlessly for every view after the first.
  RegisterClassW(&windowClass);

  // A child window cannot be created without a parent, so a hidden, empty popup holds the view
  // until the host adopts it.
  parking.reset(CreateWindowExW(0, L"STATIC", L"", WS_POPUP, 0, 0, 0, 0, nullptr, nullptr,
                                GetModuleHandleW(nullptr), nullptr));
  view.reset(CreateWindowExW(0, kViewClassName, L"stand-in view",
                             WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS, 0, 0, width, height,
                             parking.get(), nullptr, GetModuleHandleW(nullptr), this));
}

StandInView::~StandInView() {
  // The view goes first: after the host adopted it, it is no child of parking.
  view.reset();
  parking.reset();
}

void StandInView::RequestFrame() { PostMessageW(view.get(), kDrawFrameMessage, 0, 0); }

void StandInView::DrawFrame() {
  RECT client{};
  GetClientRect(view.get(), &client);
  // An empty client area still gets a bitmap of at least 1x1.
  const int width = client.right > 0 ? client.right : 1;
  const int height = client.bottom > 0 ? client.bottom : 1;

  const std::unique_ptr<std::remove_pointer_t<HDC>, DcReleaser> screen(GetDC(view.get()),
                                                                       DcReleaser{view.get()});
  const MemoryDc dc(CreateCompatibleDC(screen.get()));
  // Made from the window's DC: a new memory DC holds a monochrome bitmap, and one compatible with
  // it would have no colours.
  frame.reset(CreateCompatibleBitmap(screen.get(), width, height));
  frameSize = SIZE{width, height};
  const HGDIOBJ previous = SelectObject(dc.get(), frame.get());

  ++frameCount;
  // A few distinct colours, so a screenshot shows whether the view is there.
  FillColour(dc.get(), RECT{0, 0, width, height}, RGB(0xF4, 0xF6, 0xFA));
  FillColour(dc.get(), RECT{0, 0, width, height / 8}, RGB(0x1E, 0x5A, 0xA8));
  // At 900x750 a stripe is 150 wide: the bars start at 150, 300 and 450, are 142 wide with a gap
  // of 8, and run from 250 to 500.
  const int stripe = width / 6;
  const COLORREF stripes[] = {RGB(0xE5, 0x3E, 0x3E), RGB(0xF2, 0xA9, 0x00), RGB(0x2E, 0x9E, 0x44)};
  for (int index = 0; index < 3; ++index) {
    const int left = stripe * (index + 1);
    FillColour(dc.get(), RECT{left, height / 3, left + stripe - 8, (height * 2) / 3},
               stripes[index]);
  }
  SetBkMode(dc.get(), TRANSPARENT);
  SetTextColor(dc.get(), RGB(0xFF, 0xFF, 0xFF));
  const std::wstring caption = L"Nemora01 stand-in view, frame " + std::to_wstring(frameCount);
  TextOutW(dc.get(), 16, 16, caption.c_str(), static_cast<int>(caption.size()));
  // A bitmap can be selected into only one DC at a time, so it is taken out here for Paint to use.
  SelectObject(dc.get(), previous);

  InvalidateRect(view.get(), nullptr, FALSE);
  frameDrawn(view.get(), frameCount);
}

LRESULT CALLBACK StandInView::ViewProc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
  // Windows can send messages before WM_NCCREATE, when no object is stored yet; those get the
  // default handling below.
  if (message == WM_NCCREATE) {
    const auto* creation = reinterpret_cast<const CREATESTRUCTW*>(lparam);
    SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(creation->lpCreateParams));
  }
  auto* self = reinterpret_cast<StandInView*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
  if (self == nullptr) {
    return DefWindowProcW(hwnd, message, wparam, lparam);
  }
  switch (message) {
    case kDrawFrameMessage:
      self->DrawFrame();
      return 0;
    case WM_PAINT:
      self->Paint(hwnd);
      return 0;
    case WM_ERASEBKGND:
      // Reports the background as erased, so nothing is filled in before the frame is copied.
      return 1;
    default:
      return DefWindowProcW(hwnd, message, wparam, lparam);
  }
}

void StandInView::Paint(HWND hwnd) {
  PAINTSTRUCT paint{};
  const HDC dc = BeginPaint(hwnd, &paint);
  if (frame) {
    const MemoryDc source(CreateCompatibleDC(dc));
    const HGDIOBJ previous = SelectObject(source.get(), frame.get());
    BitBlt(dc, 0, 0, frameSize.cx, frameSize.cy, source.get(), 0, 0, SRCCOPY);
    SelectObject(source.get(), previous);
  } else {
    // Until the first frame is drawn the view is black.
    FillColour(dc, paint.rcPaint, RGB(0, 0, 0));
  }
  // BeginPaint and EndPaint also mark the area as painted; without them WM_PAINT would keep
  // coming.
  EndPaint(hwnd, &paint);
  StandInLog("paint");
}
