// Stand-in for the window-size plug-in: records its registration.
#include <window_size/window_size_plugin.h>

#include "standin_log.h"
#include "standin_registrar.h"

void WindowSizePluginRegisterWithRegistrar(TesselPluginRegistrarRef registrar) {
  StandInLog(std::string("WindowSizePluginRegisterWithRegistrar ") +
             (registrar != nullptr ? registrar->pluginName : "(null)"));
}
