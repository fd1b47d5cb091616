/* The engine's host-facing C API and the plug-ins' registration entries must
 * compile as C for Windows: the real engine is built there with Qt. */
#include <serial_port/serial_port_plugin.h>
#include <tessel/tessel_engine.h>
#include <window_size/window_size_plugin.h>

typedef void (*AnyFunction)(void);

/* Taking every entry's address makes the compiler check each declaration.
 * Only compiled, never linked. */
size_t TesselHostApiEntryCount(void);
size_t TesselHostApiEntryCount(void) {
  const AnyFunction entries[] = {
      (AnyFunction)TesselEngineCreate,
      (AnyFunction)TesselEngineDestroy,
      (AnyFunction)TesselViewControllerCreate,
      (AnyFunction)TesselViewControllerDestroy,
      (AnyFunction)TesselViewControllerGetEngine,
      (AnyFunction)TesselViewControllerGetView,
      (AnyFunction)TesselViewGetNativeWindow,
      (AnyFunction)TesselEngineGetPluginRegistrar,
      (AnyFunction)TesselEngineReloadSystemFonts,
      (AnyFunction)TesselEngineSetNextFrameCallback,
      (AnyFunction)TesselViewControllerForceRedraw,
      (AnyFunction)TesselDesktopResyncOutputStreams,
      (AnyFunction)TesselViewControllerHandleTopLevelWindowProc,
      (AnyFunction)TesselDesktopGetDpiForMonitor,
      (AnyFunction)SerialPortPluginRegisterWithRegistrar,
      (AnyFunction)WindowSizePluginRegisterWithRegistrar,
  };
  return sizeof(entries) / sizeof(entries[0]);
}

/* The Windows project strings are UTF-16, the entry arguments UTF-8. */
_Static_assert(sizeof(TesselPathChar) == 2, "project paths are UTF-16 on Windows");
_Static_assert(sizeof(TesselNativeWindow) == sizeof(HWND), "the view's window is an HWND");
