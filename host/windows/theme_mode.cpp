/*
 * Turns the user's stored light-or-dark choice for apps into a title bar attribute, reading the
 * registry afresh on each call so that a repeated call picks up a changed choice.
 */
#include "theme_mode.h"

#include <dwmapi.h>

namespace {

constexpr wchar_t kPersonalizeKey[] =
    L"Software\\Microsoft\\Windows\\CurrentVersion\\Themes\\Personalize";
constexpr wchar_t kAppsUseLightThemeValue[] = L"AppsUseLightTheme";
// DWMWA_USE_IMMERSIVE_DARK_MODE; older SDK headers do not name it.
constexpr DWORD kUseImmersiveDarkModeAttribute = 20;

}  // namespace

void ApplyThemeMode(HWND window) {
  DWORD appsUseLightTheme = 0;
  DWORD size = sizeof(appsUseLightTheme);
  const LSTATUS status = RegGetValueW(HKEY_CURRENT_USER, kPersonalizeKey, kAppsUseLightThemeValue,
                                      RRF_RT_REG_DWORD, nullptr, &appsUseLightTheme, &size);
  if (status != ERROR_SUCCESS) {
    return;
  }
  // The stored value asks for light and the attribute for dark, hence the inversion: 0 gives TRUE,
  // 1 gives FALSE.
  const BOOL darkMode = appsUseLightTheme == 0 ? TRUE : FALSE;
  DwmSetWindowAttribute(window, kUseImmersiveDarkModeAttribute, &darkMode, sizeof(darkMode));
}
