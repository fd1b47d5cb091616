/* Registration entry of the window-size plug-in. */
#ifndef WINDOW_SIZE_PLUGIN_H_
#define WINDOW_SIZE_PLUGIN_H_

#include <tessel/tessel_engine.h>

#if defined(_WIN32)
#if defined(WINDOW_SIZE_PLUGIN_IMPLEMENTATION)
#define WINDOW_SIZE_PLUGIN_EXPORT __declspec(dllexport)
#else
#define WINDOW_SIZE_PLUGIN_EXPORT __declspec(dllimport)
#endif
#else
#define WINDOW_SIZE_PLUGIN_EXPORT __attribute__((visibility("default")))
#endif

/* The name under which the host asks the engine for this plug-in's registrar. */
#define WINDOW_SIZE_PLUGIN_NAME "WindowSizePlugin"

/* The method channel the plug-in serves. */
#define WINDOW_SIZE_PLUGIN_CHANNEL "tessel/window_size"

#ifdef __cplusplus
extern "C" {
#endif

WINDOW_SIZE_PLUGIN_EXPORT void WindowSizePluginRegisterWithRegistrar(
    TesselPluginRegistrarRef registrar);

#ifdef __cplusplus
}
#endif

#endif /* WINDOW_SIZE_PLUGIN_H_ */
