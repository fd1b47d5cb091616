#include <windows.h>

#include <atomic>

#include "console.h"

namespace nemora::flash {

namespace {

// What the owner found. Written before restorePending is set and read only
// after it is taken back, so the handler's thread sees it whole.
struct FoundConsole {
  UINT inputCodePage = 0;
  UINT outputCodePage = 0;
  HANDLE output = INVALID_HANDLE_VALUE;
  bool hasOutputMode = false;
  DWORD outputMode = 0;
};
FoundConsole found;
std::atomic<bool> restorePending{false};

}  // namespace

bool standardOutputIsTerminal() {
  const HANDLE output = GetStdHandle(STD_OUTPUT_HANDLE);
  DWORD mode = 0;
  // A pipe or a file has no console mode.
  if (output == INVALID_HANDLE_VALUE || !GetConsoleMode(output, &mode)) return false;
  SetConsoleOutputCP(CP_UTF8);
  return SetConsoleMode(output, mode | ENABLE_VIRTUAL_TERMINAL_PROCESSING) != 0;
}

ConsoleRestore::ConsoleRestore() {
  FoundConsole now;
  // Both are 0 without a console.
  now.inputCodePage = GetConsoleCP();
  now.outputCodePage = GetConsoleOutputCP();
  now.output = GetStdHandle(STD_OUTPUT_HANDLE);
  now.hasOutputMode =
      now.output != INVALID_HANDLE_VALUE && GetConsoleMode(now.output, &now.outputMode);
  found = now;
  restorePending.store(true);
}

ConsoleRestore::~ConsoleRestore() { restoreConsole(); }

void restoreConsole() {
  if (!restorePending.exchange(false)) return;
  if (found.inputCodePage != 0) SetConsoleCP(found.inputCodePage);
  if (found.outputCodePage != 0) SetConsoleOutputCP(found.outputCodePage);
  if (found.hasOutputMode) SetConsoleMode(found.output, found.outputMode);
}

}  // namespace nemora::flash
