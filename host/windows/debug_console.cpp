#include "debug_console.h"

#include <tessel/tessel_engine.h>

#include <io.h>
#include <cstdio>
#include <iostream>

void OpenDebugConsole() {
  if (!AllocConsole()) {
    return;
  }

  FILE* reopened = nullptr;
  if (freopen_s(&reopened, "CONOUT$", "w", stdout) != 0) {
    _dup2(_fileno(stdout), 1);
  }
  // Without its own console stream, standard error writes where standard
  // output writes.
  if (freopen_s(&reopened, "CONOUT$", "w", stderr) != 0) {
    _dup2(_fileno(stdout), 2);
  }
  std::ios::sync_with_stdio();
  TesselDesktopResyncOutputStreams();
}
