// Stand-in for the serial-port plug-in: records its registration.
#include <serial_port/serial_port_plugin.h>

#include "standin_log.h"
#include "standin_registrar.h"

void SerialPortPluginRegisterWithRegistrar(TesselPluginRegistrarRef registrar) {
  StandInLog(std::string("SerialPortPluginRegisterWithRegistrar ") +
             (registrar != nullptr ? registrar->pluginName : "(null)"));
}
