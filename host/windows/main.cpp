#include <windows.h>

#include <objbase.h>

#include "command_line.h"
#include "debug_console.h"
#include "engine_project.h"
#include "tessel_window.h"

namespace {

constexpr wchar_t kWindowTitle[] = L"nemora01_firmware_update_app";
constexpr LogicalPoint kWindowOrigin{10, 10};
constexpr LogicalSize kWindowSize{1280, 720};

void RunMessageLoop() {
  MSG message;
  // GetMessageW returns -1 on an error; that must end the loop too, not spin.
  while (GetMessageW(&message, nullptr, 0, 0) > 0) {
    TranslateMessage(&message);
    DispatchMessageW(&message);
  }
}

}  // namespace

int APIENTRY wWinMain(HINSTANCE, HINSTANCE, wchar_t*, int) {
  // Libraries come from the program's folder and the system's only, never
  // from the current folder or PATH, where anyone could plant one.
  SetDefaultDllDirectories(LOAD_LIBRARY_SEARCH_DEFAULT_DIRS);

  // A start from a console keeps writing to it; a start under a debugger
  // without one gets its own; any other start has no console.
  if (!AttachConsole(ATTACH_PARENT_PROCESS) && IsDebuggerPresent()) {
    OpenDebugConsole();
  }

  CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);

  EngineProject project(L"data");
  project.entryArguments = CommandLineArguments();

  int exitCode = 1;
  {
    TesselWindow window(project);
    if (window.Create(kWindowTitle, kWindowOrigin, kWindowSize)) {
      window.SetQuitOnDestroy(true);
      RunMessageLoop();
      CoUninitialize();
      exitCode = 0;
    }
  }
  return exitCode;
}
