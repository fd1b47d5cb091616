#pragma once

#include <windows.h>

// Gives the window's title bar the dark look when the user has chosen dark
// apps, and the light look when they have chosen light ones. Without a stored
// choice the title bar keeps the system's default.
void ApplyThemeMode(HWND window);
