// Looks at the host's window from another process, as the tests need it
// (--class NAME before the command: the top-level window of that class):
//   state               prints the window's visibility, whether it is
//                       minimised and in the foreground, its screen rectangle,
//                       client size and screen origin, and its view's size
//                       and whether the view is a child without a frame
//   send MSG [W [L]]    sends a message and prints the result; a window that
//                       has not answered in 60 s ends the probe with 3
//   block-reason        prints the reason that the window registered to hold
//                       the end of the session (empty: none), or that the
//                       system cannot tell (Wine 8 lacks the query)
//   post MSG [W [L]]    posts a message
//   resize W H          resizes the window
//   launch EXE TAIL     starts EXE with the command line "EXE" TAIL, where
//                       \uXXXX in TAIL stands for that UTF-16 unit (so that a
//                       test can pass an unpaired surrogate), waits for it and
//                       exits with its exit code
//   clipboard           prints the clipboard's text as UTF-8
#include <windows.h>

#include <cstdio>
#include <cwchar>
#include <memory>
#include <string>
#include <type_traits>

#include "wide_text.h"

namespace {

constexpr wchar_t kHostWindowClass[] = L"TESSEL_RUNNER_WIN32_WINDOW";

struct HandleCloser {
  void operator()(HANDLE handle) const { CloseHandle(handle); }
};
using Handle = std::unique_ptr<std::remove_pointer_t<HANDLE>, HandleCloser>;

std::uintptr_t Number(const wchar_t* text) { return std::wcstoull(text, nullptr, 0); }

HWND HostWindow(const wchar_t* windowClass) { return FindWindowW(windowClass, nullptr); }

int PrintState(HWND window) {
  RECT frame{};
  RECT client{};
  GetWindowRect(window, &frame);
  GetClientRect(window, &client);
  POINT clientOrigin{0, 0};
  ClientToScreen(window, &clientOrigin);
  RECT view{};
  const HWND content = GetWindow(window, GW_CHILD);
  if (content != nullptr) {
    GetClientRect(content, &view);
  }
  std::printf("visible=%d\n", IsWindowVisible(window) ? 1 : 0);
  std::printf("iconic=%d\n", IsIconic(window) ? 1 : 0);
  std::printf("foreground=%d\n", GetForegroundWindow() == window ? 1 : 0);
  std::printf("window=%ld,%ld %ldx%ld\n", frame.left, frame.top, frame.right - frame.left,
              frame.bottom - frame.top);
  std::printf("client=%ldx%ld\n", client.right, client.bottom);
  std::printf("client-origin=%ld,%ld\n", clientOrigin.x, clientOrigin.y);
  std::printf("view=%ldx%ld\n", view.right, view.bottom);
  if (content != nullptr) {
    // The view's own window: a child without caption or frame of its own.
    const LONG_PTR style = GetWindowLongPtrW(content, GWL_STYLE);
    std::printf("view-child=%d\n", (style & WS_CHILD) ? 1 : 0);
    std::printf("view-caption=%d\n", (style & (WS_CAPTION | WS_THICKFRAME)) ? 1 : 0);
  }
  return 0;
}

int Launch(const wchar_t* program, const wchar_t* tail) {
  std::wstring commandLine = std::wstring(L"\"") + program + L"\"";
  if (*tail != L'\0') {
    commandLine += L" " + Unescape(tail);
  }
  STARTUPINFOW startup{};
  startup.cb = sizeof(startup);
  PROCESS_INFORMATION process{};
  if (!CreateProcessW(program, commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                      &startup, &process)) {
    std::fprintf(stderr, "cannot start the program: error %lu\n", GetLastError());
    return 125;
  }
  const Handle processHandle(process.hProcess);
  const Handle threadHandle(process.hThread);
  WaitForSingleObject(processHandle.get(), INFINITE);
  DWORD exitCode = 0;
  GetExitCodeProcess(processHandle.get(), &exitCode);
  std::printf("exit=%lu\n", exitCode);
  return static_cast<int>(exitCode);
}

// The clipboard's owner may render the text only when asked for it, so this
// is a real paste, as another program of the user's would make it.
int PrintClipboard() {
  if (!OpenClipboard(nullptr)) {
    std::fprintf(stderr, "cannot open the clipboard: error %lu\n", GetLastError());
    return 1;
  }
  int status = 1;
  if (const HANDLE data = GetClipboardData(CF_UNICODETEXT)) {
    if (const auto* text = static_cast<const wchar_t*>(GlobalLock(data))) {
      const std::string utf8 = Utf8(text);
      std::fwrite(utf8.data(), 1, utf8.size(), stdout);
      GlobalUnlock(data);
      status = 0;
    }
  }
  CloseClipboard();
  return status;
}

int PrintBlockReason(HWND window) {
  using Query = BOOL(WINAPI*)(HWND, LPWSTR, DWORD*);
  const auto query = reinterpret_cast<Query>(reinterpret_cast<void*>(
      GetProcAddress(GetModuleHandleW(L"user32.dll"), "ShutdownBlockReasonQuery")));
  if (query == nullptr) {
    std::printf("block-reason-query=missing\n");
    return 0;
  }
  DWORD size = 0;
  if (!query(window, nullptr, &size) || size == 0) {
    std::printf("block-reason=\n");
    return 0;
  }
  std::wstring reason(size, L'\0');
  if (!query(window, reason.data(), &size)) {
    std::fprintf(stderr, "cannot read the reason: error %lu\n", GetLastError());
    return 1;
  }
  reason.resize(std::wcslen(reason.c_str()));
  std::printf("block-reason=%s\n", Utf8(reason.c_str()).c_str());
  return 0;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  const wchar_t* windowClass = kHostWindowClass;
  if (argc > 2 && std::wstring(argv[1]) == L"--class") {
    windowClass = argv[2];
    argc -= 2;
    argv += 2;
  }
  const std::wstring command = argc > 1 ? argv[1] : L"";
  if (command == L"launch" && argc >= 3) {
    return Launch(argv[2], argc >= 4 ? argv[3] : L"");
  }
  if (command == L"clipboard") {
    return PrintClipboard();
  }

  const HWND window = HostWindow(windowClass);
  if (window == nullptr) {
    std::fprintf(stderr, "no host window\n");
    return 2;
  }
  if (command == L"state") {
    return PrintState(window);
  }
  if ((command == L"send" || command == L"post") && argc >= 3) {
    const UINT message = static_cast<UINT>(Number(argv[2]));
    const WPARAM wparam = argc >= 4 ? Number(argv[3]) : 0;
    const LPARAM lparam = argc >= 5 ? static_cast<LPARAM>(Number(argv[4])) : 0;
    if (command == L"post") {
      return PostMessageW(window, message, wparam, lparam) ? 0 : 1;
    }
    DWORD_PTR result = 0;
    if (!SendMessageTimeoutW(window, message, wparam, lparam, SMTO_NORMAL, 60000, &result)) {
      std::fprintf(stderr, "no answer: error %lu\n", GetLastError());
      return 3;
    }
    std::printf("result=%lld\n", static_cast<long long>(result));
    return 0;
  }
  if (command == L"block-reason") {
    return PrintBlockReason(window);
  }
  if (command == L"resize" && argc >= 4) {
    return SetWindowPos(window, nullptr, 0, 0, static_cast<int>(Number(argv[2])),
                        static_cast<int>(Number(argv[3])),
                        SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE)
               ? 0
               : 1;
  }
  std::fprintf(stderr, "usage: window_probe state|send|post|block-reason|resize|launch|clipboard ...\n");
  return 64;
}
