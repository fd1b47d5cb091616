// A plug-in's registrar: its method channels and the window of the view.
#pragma once

#include "tessel/plugin_registrar.h"

namespace tessel::internal {

class Engine;

class Registrar : public PluginRegistrar {
 public:
  explicit Registrar(Engine& engine) : engine_(engine) {}

  void setMethodCallHandler(const QString& channel, MethodCallHandler handler) override;
  QWidget* topLevelWindow() const override;

 private:
  Engine& engine_;
};

}  // namespace tessel::internal
