// The engine on Windows: the view is a frameless child window that the host
// re-parents into its own top-level window, and the host runs the Win32
// message loop, which drives Qt's event dispatcher.
#include <shellscalingapi.h>
#include <windows.h>

#include <QCloseEvent>
#include <QCoreApplication>
#include <QDir>
#include <QFontDatabase>
#include <QWidget>
#include <QWindow>
#include <map>
#include <private/qfontdatabase_p.h>

#include "application.h"
#include "engine.h"
#include "platform.h"
#include "view.h"
#include "view_controller.h"

namespace tessel::internal::platform {

namespace {

// Until the host takes it, the view's window lives in a hidden window of its
// own: a child window needs a parent from the start, and with a parent Qt
// treats the view as the child window it is to become (coordinates,
// activation, focus).
std::map<View*, HWND>& holders() {
  static std::map<View*, HWND> map;
  return map;
}

}  // namespace

std::vector<void (*)()> warmUpJobsBeforeApplication() { return {}; }

// The font database, read from the system's fonts when the first text is
// laid out (its functions are thread-safe).
std::vector<void (*)()> warmUpJobs() {
  return {+[] { QFontDatabase::families(); }};
}

void nameWorkerThread(const char*) {}

void prepareView(View& view) {
  const HWND holder = CreateWindowExW(0, L"STATIC", L"", WS_POPUP, 0, 0, view.width(),
                                      view.height(), nullptr, nullptr,
                                      GetModuleHandleW(nullptr), nullptr);
  if (!holder) return;
  holders()[&view] = holder;
  // Qt makes a window of type Qt::Window only after it has asked Direct3D 9
  // for the graphics adapter (a placement workaround for top-level windows
  // on some machines with two graphics cards). That costs the first frame a
  // third of a second under Wine, where it sets up OpenGL for the answer,
  // and the view, a child window that its host places, has no use for it.
  // So the view's window is made as a dialog, which Qt places without
  // asking, and is a plain window again once it is a child.
  constexpr Qt::WindowFlags kViewFlags = Qt::Window | Qt::FramelessWindowHint;
  view.setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
  view.setAttribute(Qt::WA_NativeWindow);
  view.winId();
  view.windowHandle()->setParent(QWindow::fromWinId(reinterpret_cast<WId>(holder)));
  view.overrideWindowFlags(kViewFlags);
  view.windowHandle()->setFlags(kViewFlags);
  // Shown inside the hidden holder: the user sees it once the host shows its
  // window, and until then its frames are drawn off screen.
  view.show();
}

TesselNativeWindow nativeWindowOf(View& view) { return reinterpret_cast<HWND>(view.winId()); }

// Fonts installed while the program runs are found only after the database
// has been read again; the application's own fonts stay.
void reloadFontDatabase() { QFontDatabasePrivate::instance()->invalidate(); }

bool blockSessionEnd(View& view, const QString& reason) {
  const HWND topLevel = GetAncestor(reinterpret_cast<HWND>(view.winId()), GA_ROOT);
  if (!topLevel) return false;
  if (reason.isEmpty()) return ShutdownBlockReasonDestroy(topLevel);
  return ShutdownBlockReasonCreate(topLevel, reinterpret_cast<const wchar_t*>(reason.utf16()));
}

// By its full path alone, with backslashes as the search flags want them;
// its own imports come from its folder, the program's and the system's.
void* loadApplicationLibrary(const QString& path, QString& error) {
  const QString native = QDir::toNativeSeparators(QDir::cleanPath(QDir(path).absolutePath()));
  const HMODULE library = LoadLibraryExW(
      reinterpret_cast<const wchar_t*>(native.utf16()), nullptr,
      LOAD_LIBRARY_SEARCH_DLL_LOAD_DIR | LOAD_LIBRARY_SEARCH_DEFAULT_DIRS);
  if (!library) error = QStringLiteral("Cannot load %1: %2").arg(native, qt_error_string(-1));
  return library;
}

void* applicationFunction(void* library, const char* name) {
  return reinterpret_cast<void*>(GetProcAddress(static_cast<HMODULE>(library), name));
}

void releaseView(View* view) {
  const auto holder = holders().find(view);
  if (holder == holders().end()) return;
  DestroyWindow(holder->second);
  holders().erase(holder);
}

}  // namespace tessel::internal::platform

extern "C" {

bool TesselViewControllerHandleTopLevelWindowProc(TesselViewControllerRef controller, HWND,
                                                  UINT message, WPARAM wparam, LPARAM lparam,
                                                  LRESULT* result) {
  tessel::internal::Engine* engine = controller ? controller->engine.get() : nullptr;
  // The system asks before the session ends. While the application holds
  // it, the answer is no, except to an end that nobody may refuse.
  if (message == WM_QUERYENDSESSION && engine && !engine->sessionEndBlockReason().isEmpty() &&
      (lparam & ENDSESSION_CRITICAL) == 0) {
    if (result) *result = FALSE;
    return true;
  }
  // The session ends after this message, and the process with it: the
  // application's last word comes now, not from the event loop.
  if (message == WM_ENDSESSION && wparam && engine) engine->sessionEnds();
  // A close request of the top-level window (its close button, Alt+F4, the
  // taskbar) reaches the application as a close event of the view, as it
  // does on Linux; when the application ignores it, the window stays.
  if (message == WM_CLOSE && controller && controller->view) {
    QCloseEvent close;
    QCoreApplication::sendEvent(controller->view.get(), &close);
    if (!close.isAccepted()) {
      if (result) *result = 0;
      return true;
    }
  }
  return false;
}

UINT TesselDesktopGetDpiForMonitor(HMONITOR monitor) {
  UINT x = 0;
  UINT y = 0;
  if (monitor && GetDpiForMonitor(monitor, MDT_EFFECTIVE_DPI, &x, &y) == S_OK && x > 0) return x;
  return USER_DEFAULT_SCREEN_DPI;
}

}  // extern "C"
