// The window-size plug-in's Windows side, driven in this process against the
// host's own window class with a child window re-parented into it, as the
// host does with the engine's view. The arguments are steps, run in order:
//   title:TEXT, frame:L,T,W,H, minimum:W,H, maximum:W,H   the plug-in's requests
//   resize:W,H   a plain SetWindowPos, as dragging the frame would ask
//   show:title, show:window, show:limits   print what the window now is
//   show:work    print the work area of the window's monitor
//   release      deletes the plug-in's side and leaves the window
//   close        destroys the window and leaves the plug-in's side
// It prints "dpi=N" first and "key=value" lines after, and "error=MESSAGE"
// for a request that throws.
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <vector>

#include "top_level_window_win32.h"
#include "win32_window.h"
#include "wide_text.h"

namespace {

using window_size::Win32TopLevelWindow;

// Values that no system would offer, so that a limit left alone shows.
constexpr LONG kUntouched = 0x7ABC;

struct WindowDeleter {
  void operator()(HWND window) const { DestroyWindow(window); }
};
using WindowHandle = std::unique_ptr<std::remove_pointer_t<HWND>, WindowDeleter>;

class HostLikeWindow : public Win32Window {
 public:
  using Win32Window::AttachContent;
};

std::vector<double> Numbers(const std::wstring& text) {
  std::vector<double> numbers;
  size_t start = 0;
  while (start <= text.size()) {
    const size_t end = std::min(text.find(L',', start), text.size());
    numbers.push_back(std::stod(text.substr(start, end - start)));
    start = end + 1;
  }
  return numbers;
}

void PumpPendingMessages() {
  MSG message;
  while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
    TranslateMessage(&message);
    DispatchMessageW(&message);
  }
}

std::string Track(POINT size) {
  if (size.x == kUntouched && size.y == kUntouched) {
    return "system";
  }
  const auto component = [](LONG value) {
    return value == kUntouched ? std::string("system") : std::to_string(value);
  };
  return component(size.x) + "x" + component(size.y);
}

void ShowTitle(HWND window) {
  wchar_t title[256] = {};
  GetWindowTextW(window, title, 256);
  std::printf("title=%s\n", Utf8(title).c_str());
}

void ShowWindowRect(HWND window) {
  RECT frame{};
  GetWindowRect(window, &frame);
  std::printf("window=%ld,%ld %ldx%ld\n", frame.left, frame.top, frame.right - frame.left,
              frame.bottom - frame.top);
}

void ShowWorkArea(HWND window) {
  MONITORINFO info{};
  info.cbSize = sizeof(info);
  GetMonitorInfoW(MonitorFromWindow(window, MONITOR_DEFAULTTONEAREST), &info);
  const RECT& work = info.rcWork;
  std::printf("work=%ld,%ld %ldx%ld\n", work.left, work.top, work.right - work.left,
              work.bottom - work.top);
}

// Asks the window as the system does before a resize, with values that show
// which limits the window left alone.
void ShowLimits(HWND window) {
  MINMAXINFO info{};
  info.ptMinTrackSize = POINT{kUntouched, kUntouched};
  info.ptMaxTrackSize = POINT{kUntouched, kUntouched};
  SendMessageW(window, WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&info));
  std::printf("min_track=%s\nmax_track=%s\n", Track(info.ptMinTrackSize).c_str(),
              Track(info.ptMaxTrackSize).c_str());
}

void Run(const std::wstring& step, HostLikeWindow& host,
         std::unique_ptr<Win32TopLevelWindow>& window) {
  const size_t colon = step.find(L':');
  const std::wstring name = step.substr(0, colon);
  const std::wstring value = colon == std::wstring::npos ? L"" : step.substr(colon + 1);
  if (name == L"show") {
    PumpPendingMessages();
    if (value == L"title") {
      ShowTitle(host.GetHandle());
    } else if (value == L"window") {
      ShowWindowRect(host.GetHandle());
    } else if (value == L"work") {
      ShowWorkArea(host.GetHandle());
    } else {
      ShowLimits(host.GetHandle());
    }
  } else if (name == L"resize") {
    const std::vector<double> size = Numbers(value);
    SetWindowPos(host.GetHandle(), nullptr, 0, 0, static_cast<int>(size.at(0)),
                 static_cast<int>(size.at(1)), SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  } else if (name == L"release") {
    window.reset();
  } else if (name == L"close") {
    host.Destroy();
  } else if (name == L"title") {
    window->setTitle(std::u16string(value.begin(), value.end()));
  } else if (name == L"frame") {
    const std::vector<double> frame = Numbers(value);
    window->setFrame({frame.at(0), frame.at(1), frame.at(2), frame.at(3)});
  } else if (name == L"minimum") {
    const std::vector<double> size = Numbers(value);
    window->setMinimumSize({size.at(0), size.at(1)});
  } else if (name == L"maximum") {
    const std::vector<double> size = Numbers(value);
    window->setMaximumSize({size.at(0), size.at(1)});
  } else {
    throw std::invalid_argument("unknown step " + Utf8(step));
  }
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  // As the host's manifest declares, so that the display scale reaches the
  // window.
  SetProcessDpiAwarenessContext(DPI_AWARENESS_CONTEXT_PER_MONITOR_AWARE_V2);

  HostLikeWindow host;
  if (!host.Create(L"window size", LogicalPoint{10, 10}, LogicalSize{400, 300})) {
    std::fprintf(stderr, "the host window could not be created\n");
    return 1;
  }
  // The view is born a child of a parking window and re-parented into the
  // host's window, as the engine's view is.
  const WindowHandle parking(CreateWindowExW(0, L"STATIC", L"", WS_POPUP, 0, 0, 0, 0, nullptr,
                                             nullptr, GetModuleHandleW(nullptr), nullptr));
  const HWND view = CreateWindowExW(0, L"STATIC", L"", WS_CHILD | WS_VISIBLE, 0, 0, 10, 10,
                                    parking.get(), nullptr, GetModuleHandleW(nullptr), nullptr);
  host.AttachContent(view);
  host.Show();
  PumpPendingMessages();
  std::printf("dpi=%u\n", GetDpiForWindow(host.GetHandle()));

  auto window = std::make_unique<Win32TopLevelWindow>(view);
  for (int index = 1; index < argc; ++index) {
    try {
      Run(argv[index], host, window);
    } catch (const std::exception& error) {
      std::printf("error=%s\n", error.what());
    }
  }
  std::fflush(stdout);
  return 0;
}
