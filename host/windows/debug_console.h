#pragma once

// Opens a new console and points the standard streams, and the engine's own,
// at it. For starts under a debugger that has no console to attach to.
void OpenDebugConsole();
