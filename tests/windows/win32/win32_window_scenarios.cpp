// Runs one scenario of Win32Window's life in this process and prints what it
// observed as "key=value" lines; the tests compare them with what they expect.
#include <windows.h>

// Needs windows.h before it.
#include <dwmapi.h>

#include <cstdio>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "win32_window.h"

namespace {

// The theme decision is made by a call to DwmSetWindowAttribute, which Wine
// only stubs. Defining the import slot here makes the linker take this
// recorder instead of dwmapi.dll, so the scenarios see the exact arguments.
struct DwmCall {
  DWORD attribute;
  BOOL value;
  DWORD size;
};
std::vector<DwmCall> dwmCalls;

// Reads the value through the pointer during the call, because the caller's variable may be gone
// when the calls are printed. It takes the value to be a BOOL, so an attribute of another type
// would be recorded wrongly.
HRESULT WINAPI RecordDwmSetWindowAttribute(HWND, DWORD attribute, LPCVOID value, DWORD size) {
  dwmCalls.push_back(DwmCall{attribute, *static_cast<const BOOL*>(value), size});
  return S_OK;
}

}  // namespace

extern "C" {
// The linker matches this by name, so it needs C linkage and has to stand outside the unnamed
// namespace, which would make it local to this file.
HRESULT(WINAPI* __imp_DwmSetWindowAttribute)
(HWND, DWORD, LPCVOID, DWORD) = RecordDwmSetWindowAttribute;
}

namespace {

// Has to equal the name Win32Window registers, since ClassRegistered looks the class up by it.
constexpr wchar_t kClassName[] = L"TESSEL_RUNNER_WIN32_WINDOW";
constexpr wchar_t kPersonalizeKey[] =
    L"Software\\Microsoft\\Windows\\CurrentVersion\\Themes\\Personalize";
constexpr LogicalPoint kOrigin{10, 10};
constexpr LogicalSize kSize{400, 300};

class ProbeWindow : public Win32Window {
 public:
  using Win32Window::AttachContent;
  int onDestroyingCalls = 0;

 protected:
  // Counts without calling the base version. Once ProbeWindow's own destructor has finished,
  // virtual calls from the base destructor no longer reach this override.
  void OnDestroying() override { ++onDestroyingCalls; }
};

void Report(const char* key, long long value) { std::printf("%s=%lld\n", key, value); }

bool ClassRegistered() {
  WNDCLASSEXW info{};
  info.cbSize = sizeof(info);
  return GetClassInfoExW(GetModuleHandleW(nullptr), kClassName, &info) != FALSE;
}

SIZE ClientSize(HWND window) {
  RECT bounds{};
  GetClientRect(window, &bounds);
  return SIZE{bounds.right, bounds.bottom};
}

bool SameSize(SIZE a, SIZE b) { return a.cx == b.cx && a.cy == b.cy; }

void PumpPendingMessages() {
  MSG message;
  while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
    if (message.message == WM_QUIT) {
      // Puts the quit message back for a later loop or peek to find. The return must follow at
      // once, or this loop would keep taking out the message it has just posted.
      PostQuitMessage(static_cast<int>(message.wParam));
      return;
    }
    TranslateMessage(&message);
    DispatchMessageW(&message);
  }
}

int Visibility(const std::vector<std::wstring>&) {
  ProbeWindow window;
  Report("created", window.Create(L"probe", kOrigin, kSize));
  Report("visible_after_create", IsWindowVisible(window.GetHandle()));
  window.Show();
  Report("visible_after_show", IsWindowVisible(window.GetHandle()));
  return 0;
}

int ClassLifetime(const std::vector<std::wstring>&) {
  Report("registered_before_create", ClassRegistered());
  // Held by pointer so that an object can be deleted at a chosen moment, apart from the
  // destruction of its window.
  auto first = std::make_unique<ProbeWindow>();
  auto second = std::make_unique<ProbeWindow>();
  first->Create(L"first", kOrigin, kSize);
  second->Create(L"second", kOrigin, kSize);
  Report("registered_with_two_windows", ClassRegistered());
  // Ends the window but keeps the object, so the next two reports tell whether the class depends
  // on windows or on objects.
  first->Destroy();
  Report("registered_after_first_window_destroyed", ClassRegistered());
  first.reset();
  Report("registered_after_first_object_deleted", ClassRegistered());
  second.reset();
  Report("registered_after_last_object_deleted", ClassRegistered());
  ProbeWindow later;
  Report("created_again", later.Create(L"later", kOrigin, kSize));
  Report("registered_after_later_create", ClassRegistered());
  return 0;
}

int ContentWindow(const std::vector<std::wstring>&) {
  ProbeWindow window;
  window.Create(L"content", kOrigin, kSize);
  window.Show();
  PumpPendingMessages();
  const HWND top = window.GetHandle();
  // Starts at 10 by 10, far from the client size, so that any resizing by the host shows.
  const HWND content = CreateWindowExW(0, L"STATIC", L"", WS_CHILD | WS_VISIBLE, 0, 0, 10, 10, top,
                                       nullptr, GetModuleHandleW(nullptr), nullptr);
  // Focus starts on the top window, so finding it on the content later means that the window's
  // code moved it.
  SetFocus(top);

  const SIZE client = ClientSize(top);
  // Sends the current client size, width in the low word and height in the high word, so the
  // handler runs although nothing has changed.
  Report("size_result_before_attach",
         SendMessageW(top, WM_SIZE, SIZE_RESTORED, MAKELPARAM(client.cx, client.cy)));
  Report("activate_result_before_attach", SendMessageW(top, WM_ACTIVATE, WA_ACTIVE, 0));
  Report("content_untouched_before_attach", SameSize(ClientSize(content), SIZE{10, 10}));
  Report("content_focused_before_attach", GetFocus() == content);

  window.AttachContent(content);
  Report("content_fills_client_after_attach", SameSize(ClientSize(content), ClientSize(top)));
  Report("content_focused_after_attach", GetFocus() == content);

  // Attaching may have focused the content. Taking focus back first makes the next report show
  // what WM_ACTIVATE with WA_INACTIVE does by itself.
  SetFocus(top);
  SendMessageW(top, WM_ACTIVATE, WA_INACTIVE, 0);
  Report("content_focused_after_deactivate", GetFocus() == content);

  SetWindowPos(top, nullptr, 0, 0, 640, 480, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  Report("content_follows_resize", SameSize(ClientSize(content), ClientSize(top)));
  return 0;
}

int Recreate(const std::vector<std::wstring>&) {
  ProbeWindow window;
  window.Create(L"old", kOrigin, kSize);
  const HWND old = window.GetHandle();
  // Create calls Destroy, which counts as well, so the first Create's share is dropped before the
  // second is measured.
  window.onDestroyingCalls = 0;
  Report("created_again", window.Create(L"new", kOrigin, kSize));
  Report("old_window_exists", IsWindow(old));
  // Comparing with the old handle rules out a window object that merely kept it.
  Report("new_window_exists", IsWindow(window.GetHandle()) && window.GetHandle() != old);
  // Once from Create's own Destroy, once from WM_DESTROY inside it.
  Report("on_destroying_calls", window.onDestroyingCalls);
  return 0;
}

int QuitOnDestroy(const std::vector<std::wstring>& arguments) {
  // Any text but "1" means false; a missing argument makes at() throw.
  const bool quit = arguments.at(0) == L"1";
  ProbeWindow window;
  window.SetQuitOnDestroy(quit);
  window.Create(L"quit", kOrigin, kSize);
  // The user's close: default processing destroys the window.
  SendMessageW(window.GetHandle(), WM_CLOSE, 0, 0);
  Report("window_handle_cleared", window.GetHandle() == nullptr);
  MSG message;
  // The filter lets no other message count as a quit, and peeking returns at once, so a missing
  // quit is reported as 0 instead of blocking.
  Report("quit_posted", PeekMessageW(&message, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE));
  return 0;
}

int DpiChanged(const std::vector<std::wstring>&) {
  ProbeWindow window;
  window.Create(L"dpi", kOrigin, kSize);
  // Matches the DPI sent below: 120 is 1.25 times the standard 96, and 500 by 375 is 1.25 times
  // 400 by 300. SendMessageW returns after the handler is done, so passing the address of a local
  // works.
  RECT suggested{100, 50, 100 + 500, 50 + 375};
  Report("result", SendMessageW(window.GetHandle(), WM_DPICHANGED, MAKEWPARAM(120, 120),
                                reinterpret_cast<LPARAM>(&suggested)));
  RECT frame{};
  GetWindowRect(window.GetHandle(), &frame);
  std::printf("window=%ld,%ld %ldx%ld\n", frame.left, frame.top, frame.right - frame.left,
              frame.bottom - frame.top);
  return 0;
}

// "0", "1" or "missing": what AppsUseLightTheme holds.
void StoreAppsUseLightTheme(const std::wstring& value) {
  if (value == L"missing") {
    RegDeleteKeyValueW(HKEY_CURRENT_USER, kPersonalizeKey, L"AppsUseLightTheme");
    return;
  }
  const DWORD number = std::stoul(value);
  RegSetKeyValueW(HKEY_CURRENT_USER, kPersonalizeKey, L"AppsUseLightTheme", REG_DWORD, &number,
                  sizeof(number));
}

std::optional<DWORD> ReadAppsUseLightTheme() {
  DWORD value = 0;
  DWORD size = sizeof(value);
  // A value of a type other than REG_DWORD fails here too, so it yields nullopt just as a missing
  // one does.
  if (RegGetValueW(HKEY_CURRENT_USER, kPersonalizeKey, L"AppsUseLightTheme", RRF_RT_REG_DWORD,
                   nullptr, &value, &size) != ERROR_SUCCESS) {
    return std::nullopt;
  }
  return value;
}

void ReportDwmCalls(const char* phase) {
  Report((std::string(phase) + "_calls").c_str(), static_cast<long long>(dwmCalls.size()));
  for (const DwmCall& call : dwmCalls) {
    std::printf("%s_call=attribute:%lu value:%d size:%lu\n", phase, call.attribute, call.value,
                call.size);
  }
  // Emptied so that the next phase reports its own calls alone.
  dwmCalls.clear();
}

// Arguments: the value at creation, then the value when the colours change.
int Theme(const std::vector<std::wstring>& arguments) {
  // The scenario overwrites the current user's real setting, so this has to be read before the
  // first store.
  const std::optional<DWORD> saved = ReadAppsUseLightTheme();

  StoreAppsUseLightTheme(arguments.at(0));
  ProbeWindow window;
  window.Create(L"theme", kOrigin, kSize);
  ReportDwmCalls("create");

  StoreAppsUseLightTheme(arguments.at(1));
  // Sent, not posted, so the handler has finished and its calls are recorded before they are
  // reported.
  SendMessageW(window.GetHandle(), WM_DWMCOLORIZATIONCOLORCHANGED, 0, 0);
  ReportDwmCalls("colour_change");

  // Puts the setting back: a saved 1 is written as "1", and nullopt becomes "missing", which
  // deletes the value again.
  StoreAppsUseLightTheme(saved ? std::to_wstring(*saved) : L"missing");
  return 0;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  const std::map<std::wstring, std::function<int(const std::vector<std::wstring>&)>> scenarios = {
      {L"visibility", Visibility}, {L"class-lifetime", ClassLifetime}, {L"content", ContentWindow},
      {L"recreate", Recreate},     {L"quit", QuitOnDestroy},           {L"dpi-changed", DpiChanged},
      {L"theme", Theme},
  };
  const auto scenario = argc > 1 ? scenarios.find(argv[1]) : scenarios.end();
  if (scenario == scenarios.end()) {
    std::fprintf(stderr, "usage: win32_window_scenarios SCENARIO [ARGUMENT...]\n");
    return 64;
  }
  // Must stay below the usage check: with a scenario name argc is at least 2, so the range is
  // valid, and it is empty when no further argument follows.
  const std::vector<std::wstring> arguments(argv + 2, argv + argc);
  const int result = scenario->second(arguments);
  std::fflush(stdout);
  return result;
}
