// The Linux host: starts the engine with the application in data/ beside
// the executable, registers the plug-ins and runs the event loop.
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "serial_port/serial_port_plugin.h"
#include "tessel/tessel_engine.h"
#include "window_size/window_size_plugin.h"

namespace {

struct EngineProject {
  std::string assetsPath;
  std::string icuDataPath;
  std::string applicationLibraryPath;
  std::string entryPointName;
  std::vector<std::string> entryArguments;
};

// Relative paths: the engine resolves them against the executable's folder.
EngineProject makeProject(int argc, char** argv) {
  const std::string base = "data";
  EngineProject project{base + "/tessel_assets", base + "/icudtl.dat", base + "/app.so", "", {}};
  for (int i = 1; i < argc; ++i) project.entryArguments.emplace_back(argv[i]);
  return project;
}

struct ControllerDeleter {
  void operator()(TesselViewController_* controller) const {
    TesselViewControllerDestroy(controller);
  }
};
using ViewController = std::unique_ptr<TesselViewController_, ControllerDeleter>;

void showOnFirstFrame(void* view) { TesselViewShowWindow(static_cast<TesselViewRef>(view)); }

int fail(const char* what) {
  std::fprintf(stderr, "nemora01_firmware_update_app: %s\n", what);
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  const EngineProject project = makeProject(argc, argv);
  std::vector<const char*> arguments;
  for (const std::string& argument : project.entryArguments) arguments.push_back(argument.c_str());

  TesselEngineProperties properties{};
  properties.assets_path = project.assetsPath.c_str();
  properties.icu_data_path = project.icuDataPath.c_str();
  properties.application_library_path = project.applicationLibraryPath.c_str();
  properties.entry_point_name = project.entryPointName.c_str();
  properties.entry_argument_count = static_cast<int>(arguments.size());
  properties.entry_arguments = arguments.empty() ? nullptr : arguments.data();

  TesselEngineRef engine = TesselEngineCreate(&properties);
  if (!engine) return fail("the engine could not be created");
  ViewController controller(TesselViewControllerCreate(1280, 720, engine));
  if (!controller) return fail("the view could not be created");

  SerialPortPluginRegisterWithRegistrar(
      TesselEngineGetPluginRegistrar(engine, SERIAL_PORT_PLUGIN_NAME));
  WindowSizePluginRegisterWithRegistrar(
      TesselEngineGetPluginRegistrar(engine, WINDOW_SIZE_PLUGIN_NAME));

  TesselViewRef view = TesselViewControllerGetView(controller.get());
  TesselEngineSetNextFrameCallback(engine, showOnFirstFrame, view);
  TesselViewControllerForceRedraw(controller.get());

  // A logout or a shutdown ends the program as a close does: the view
  // controller goes below, and a running write stops its uploader with it.
  TesselEndEventLoopOnTerminationSignals();
  TesselRunEventLoop();
  return 0;
}
