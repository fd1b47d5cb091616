/* Registration entry of the serial-port plug-in. */
#ifndef SERIAL_PORT_PLUGIN_H_
#define SERIAL_PORT_PLUGIN_H_

#include <tessel/tessel_engine.h>

#if defined(_WIN32)
#if defined(SERIAL_PORT_PLUGIN_IMPLEMENTATION)
#define SERIAL_PORT_PLUGIN_EXPORT __declspec(dllexport)
#else
#define SERIAL_PORT_PLUGIN_EXPORT __declspec(dllimport)
#endif
#else
#define SERIAL_PORT_PLUGIN_EXPORT __attribute__((visibility("default")))
#endif

/* The name under which the host asks the engine for this plug-in's registrar. */
#define SERIAL_PORT_PLUGIN_NAME "SerialPortPlugin"

#ifdef __cplusplus
extern "C" {
#endif

SERIAL_PORT_PLUGIN_EXPORT void SerialPortPluginRegisterWithRegistrar(
    TesselPluginRegistrarRef registrar);

#ifdef __cplusplus
}
#endif

#endif /* SERIAL_PORT_PLUGIN_H_ */
