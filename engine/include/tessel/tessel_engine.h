/* Host-facing C API of the Tessel UI engine.
 *
 * Shared by the Linux and the Windows host. Strings of the project are UTF-16
 * (wchar_t) on Windows and UTF-8 (char) elsewhere; entry arguments are always
 * UTF-8.
 */
#ifndef TESSEL_ENGINE_H_
#define TESSEL_ENGINE_H_

#include <stdbool.h>
#include <stddef.h>
#include <stdint.h>

#ifdef _WIN32
#include <windows.h>
#endif

#if defined(_WIN32)
#if defined(TESSEL_ENGINE_IMPLEMENTATION)
#define TESSEL_ENGINE_EXPORT __declspec(dllexport)
#else
#define TESSEL_ENGINE_EXPORT __declspec(dllimport)
#endif
#else
#define TESSEL_ENGINE_EXPORT __attribute__((visibility("default")))
#endif

#ifdef __cplusplus
extern "C" {
#endif

#ifdef _WIN32
typedef wchar_t TesselPathChar;
typedef HWND TesselNativeWindow;
#else
typedef char TesselPathChar;
/* The X11 window id (or 0 when the platform has none). */
typedef uintptr_t TesselNativeWindow;
#endif

typedef struct TesselEngine_* TesselEngineRef;
typedef struct TesselViewController_* TesselViewControllerRef;
typedef struct TesselView_* TesselViewRef;
typedef struct TesselPluginRegistrar_* TesselPluginRegistrarRef;

typedef struct {
  /* Folder of the asset bundle; an asset's key is its path below it. */
  const TesselPathChar* assets_path;
  /* The ICU data file. */
  const TesselPathChar* icu_data_path;
  /* The application library to load and run. */
  const TesselPathChar* application_library_path;
  /* Name of the application entry; NULL or "" selects the default entry. */
  const char* entry_point_name;
  /* Arguments handed to the entry, UTF-8; entry_arguments is NULL when the
   * count is 0. */
  int entry_argument_count;
  const char** entry_arguments;
} TesselEngineProperties;

/* The C symbol an application library exports as its default entry. */
#define TESSEL_DEFAULT_ENTRY_POINT "tessel_app_main"

/* Marks an application library's entry for export. */
#if defined(_WIN32)
#define TESSEL_APPLICATION_EXPORT __declspec(dllexport)
#else
#define TESSEL_APPLICATION_EXPORT __attribute__((visibility("default")))
#endif

/* Signature of an application entry. argv holds argc UTF-8 strings. */
typedef void (*TesselApplicationEntry)(int argc, const char* const* argv);

typedef void (*TesselFrameCallback)(void* user_data);

/* Creates an engine: loads the application library and runs its entry with
 * the entry arguments. Returns NULL on failure and says why on stderr. */
TESSEL_ENGINE_EXPORT TesselEngineRef TesselEngineCreate(const TesselEngineProperties* properties);

/* Destroys an engine that was never handed to a view controller. */
TESSEL_ENGINE_EXPORT bool TesselEngineDestroy(TesselEngineRef engine);

/* Creates a view of width x height physical pixels for the engine. The
 * controller takes ownership of the engine, also when creation fails.
 * Returns NULL on failure. */
TESSEL_ENGINE_EXPORT TesselViewControllerRef TesselViewControllerCreate(int width, int height,
                                                                        TesselEngineRef engine);

/* Shuts down and frees the view and the engine. */
TESSEL_ENGINE_EXPORT void TesselViewControllerDestroy(TesselViewControllerRef controller);

TESSEL_ENGINE_EXPORT TesselEngineRef
TesselViewControllerGetEngine(TesselViewControllerRef controller);

TESSEL_ENGINE_EXPORT TesselViewRef TesselViewControllerGetView(TesselViewControllerRef controller);

TESSEL_ENGINE_EXPORT TesselNativeWindow TesselViewGetNativeWindow(TesselViewRef view);

/* A registrar for the plug-in registered under plugin_name. It stays valid
 * as long as the engine. */
TESSEL_ENGINE_EXPORT TesselPluginRegistrarRef
TesselEngineGetPluginRegistrar(TesselEngineRef engine, const char* plugin_name);

/* Makes the engine pick up the fonts that are installed now. */
TESSEL_ENGINE_EXPORT void TesselEngineReloadSystemFonts(TesselEngineRef engine);

/* The callback runs once, after the engine has drawn its next frame, and is
 * then dropped. Setting a new callback replaces a pending one. */
TESSEL_ENGINE_EXPORT void TesselEngineSetNextFrameCallback(TesselEngineRef engine,
                                                           TesselFrameCallback callback,
                                                           void* user_data);

/* Schedules a new frame even when nothing has changed. */
TESSEL_ENGINE_EXPORT void TesselViewControllerForceRedraw(TesselViewControllerRef controller);

/* Makes the engine's own stdout and stderr follow a console that the host
 * has just opened. */
TESSEL_ENGINE_EXPORT void TesselDesktopResyncOutputStreams(void);

#ifdef _WIN32
/* Offers a message of the top-level window to the engine. Returns true when
 * the engine has handled it; *result then holds the value to return. */
TESSEL_ENGINE_EXPORT bool TesselViewControllerHandleTopLevelWindowProc(
    TesselViewControllerRef controller, HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam,
    LRESULT* result);

/* The effective DPI of a monitor, 96 at 100 % scaling. */
TESSEL_ENGINE_EXPORT UINT TesselDesktopGetDpiForMonitor(HMONITOR monitor);
#else
/* On Linux the view's window is itself the top-level window. */
TESSEL_ENGINE_EXPORT void TesselViewShowWindow(TesselViewRef view);

/* Runs the event loop until the last top-level window has been closed.
 * Returns the loop's exit code. */
TESSEL_ENGINE_EXPORT int TesselRunEventLoop(void);

/* From now on SIGTERM, SIGINT and SIGHUP end the running event loop with
 * exit code 0, as the last window's close does, so that the host goes on to
 * destroy its view controller and the application with it. Call it once an
 * engine exists; false when the signals could not be taken over. */
TESSEL_ENGINE_EXPORT bool TesselEndEventLoopOnTerminationSignals(void);
#endif

#ifdef __cplusplus
} /* extern "C" */
#endif

#endif /* TESSEL_ENGINE_H_ */
