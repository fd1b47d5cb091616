#pragma once

#include <tessel/tessel_engine.h>

// The stand-in engine's registrar, shared with the stand-in plug-ins so that
// they can log which registrar they were given.
struct TesselPluginRegistrar_ {
  char pluginName[64];
};
