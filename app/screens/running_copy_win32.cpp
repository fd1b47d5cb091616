#include "running_copy.h"

// After Qt's headers, which windows.h's min and max macros would break.
#include <windows.h>

// On Windows the later copy does it all: it is the one the user just used, so
// the system lets it hand the foreground to another program's window. The
// running copy's window is found by its process.

namespace nemora {

namespace {

struct Search {
  DWORD process = 0;
  HWND found = nullptr;
};

BOOL CALLBACK visit(HWND window, LPARAM context) {
  auto* search = reinterpret_cast<Search*>(context);
  DWORD process = 0;
  GetWindowThreadProcessId(window, &process);
  // The host's top-level window: visible, and owned by no other window.
  if (process == search->process && IsWindowVisible(window) &&
      GetWindow(window, GW_OWNER) == nullptr) {
    search->found = window;
    return FALSE;
  }
  return TRUE;
}

}  // namespace

void answerLaterCopies(QWidget&, const QString&) {}

void bringRunningCopyForward(qint64 pid, const QString&) {
  if (pid <= 0) return;
  Search search;
  search.process = static_cast<DWORD>(pid);
  EnumWindows(visit, reinterpret_cast<LPARAM>(&search));
  if (search.found == nullptr) return;
  if (IsIconic(search.found)) ShowWindow(search.found, SW_RESTORE);
  SetForegroundWindow(search.found);
}

}  // namespace nemora
