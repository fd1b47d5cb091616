#include "serial_port/serial_port_plugin.h"

// The application reaches the serial ports through libserialport itself;
// the plug-in only has to be registered with the engine.
void SerialPortPluginRegisterWithRegistrar(TesselPluginRegistrarRef) {}
