// Runs one scenario of TesselWindow's life in this process against the
// stand-in engine. Observations go to standard output as "key=value" lines,
// and marks go into the stand-in's call log, so that the tests can tell which
// engine calls happened in which phase.
#include <windows.h>

#include <cstdio>
#include <functional>
#include <map>
#include <string>

#include "engine_project.h"
#include "standin_log.h"
#include "tessel_window.h"

namespace {

constexpr LogicalPoint kOrigin{10, 10};
constexpr LogicalSize kSize{800, 600};

// Re-declares OnDestroying as public so that a scenario can call it directly while the window
// still exists.
class ProbeTesselWindow : public TesselWindow {
 public:
  using TesselWindow::OnDestroying;
  using TesselWindow::TesselWindow;
};

void Report(const char* key, long long value) { std::printf("%s=%lld\n", key, value); }

void Mark(const std::string& phase) { StandInLog("scenario: " + phase); }

// Handles what is queued, including messages that handlers post meanwhile, and returns once the
// queue is empty instead of waiting for more.
void PumpPendingMessages() {
  MSG message;
  while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
    TranslateMessage(&message);
    DispatchMessageW(&message);
  }
}

SIZE ClientSize(HWND window) {
  RECT bounds{};
  GetClientRect(window, &bounds);
  return SIZE{bounds.right, bounds.bottom};
}

EngineProject Project() { return EngineProject(L"data"); }

// The frame mode comes from TESSEL_STANDIN_FRAMES.
int FirstFrame() {
  ProbeTesselWindow window(Project());
  Report("created", window.Create(L"first frame", kOrigin, kSize));
  Report("visible_after_create", IsWindowVisible(window.GetHandle()));
  // Reporting visibility on both sides of the pump tells a window shown by Create itself from one
  // shown by a queued message.
  PumpPendingMessages();
  Report("visible_after_pending_messages", IsWindowVisible(window.GetHandle()));
  return 0;
}

int Close() {
  ProbeTesselWindow window(Project());
  window.Create(L"close", kOrigin, kSize);
  // The loop below ends on WM_QUIT, so this has to be set before WM_CLOSE is handled.
  window.SetQuitOnDestroy(true);
  PostMessageW(window.GetHandle(), WM_CLOSE, 0, 0);
  MSG message;
  // GetMessageW returns 0 for WM_QUIT and -1 for an error; comparing with 0 ends the loop on both.
  while (GetMessageW(&message, nullptr, 0, 0) > 0) {
    TranslateMessage(&message);
    DispatchMessageW(&message);
  }
  Mark("message loop ended");
  Report("loop_ended", 1);
  return 0;
}

int DestroyingTwice() {
  ProbeTesselWindow window(Project());
  window.Create(L"destroying", kOrigin, kSize);
  Mark("OnDestroying");
  window.OnDestroying();
  Mark("OnDestroying again");
  window.OnDestroying();
  Mark("WM_FONTCHANGE");
  Report("font_change_result", SendMessageW(window.GetHandle(), WM_FONTCHANGE, 0, 0));
  // The window is a local, so its destructor runs on return and whatever that logs lands after
  // this mark.
  Mark("window object destroyed");
  return 0;
}

// The claims come from TESSEL_STANDIN_CLAIM.
int Messages() {
  ProbeTesselWindow window(Project());
  window.Create(L"messages", kOrigin, kSize);
  PumpPendingMessages();
  const HWND top = window.GetHandle();
  const HWND view = GetWindow(top, GW_CHILD);

  Mark("private message");
  Report("private_message_result", SendMessageW(top, WM_APP + 1, 0, 0));
  Mark("WM_FONTCHANGE");
  Report("font_change_result", SendMessageW(top, WM_FONTCHANGE, 0, 0));
  Mark("resize");
  // 640 by 480 is the outer size, frame included, so the client area is measured and compared with
  // the view instead of with these numbers.
  SetWindowPos(top, nullptr, 0, 0, 640, 480, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  const SIZE client = ClientSize(top);
  const SIZE content = ClientSize(view);
  Report("view_follows_resize", client.cx == content.cx && client.cy == content.cy);
  Mark("end");
  return 0;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  const std::map<std::wstring, std::function<int()>> scenarios = {
      {L"first-frame", FirstFrame},
      {L"close", Close},
      {L"destroying-twice", DestroyingTwice},
      {L"messages", Messages},
  };
  // Without an argument the lookup is skipped and the usage branch is taken.
  const auto scenario = argc > 1 ? scenarios.find(argv[1]) : scenarios.end();
  if (scenario == scenarios.end()) {
    std::fprintf(stderr, "usage: tessel_window_scenarios SCENARIO\n");
    return 64;
  }
  const int result = scenario->second();
  std::fflush(stdout);
  return result;
}
