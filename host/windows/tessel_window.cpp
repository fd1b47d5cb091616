#include "tessel_window.h"

#include <serial_port/serial_port_plugin.h>
#include <window_size/window_size_plugin.h>

#include <vector>

namespace {

TesselEngineRef CreateEngine(const EngineProject& project) {
  std::vector<const char*> arguments;
  arguments.reserve(project.entryArguments.size());
  for (const std::string& argument : project.entryArguments) {
    arguments.push_back(argument.c_str());
  }

  TesselEngineProperties properties{};
  properties.assets_path = project.assetsPath.c_str();
  properties.icu_data_path = project.icuDataPath.c_str();
  properties.application_library_path = project.applicationLibraryPath.c_str();
  properties.entry_point_name = project.entryPointName.c_str();
  properties.entry_argument_count = static_cast<int>(arguments.size());
  properties.entry_arguments = arguments.empty() ? nullptr : arguments.data();
  return TesselEngineCreate(&properties);
}

}  // namespace

TesselWindow::TesselWindow(const EngineProject& project) : project(project) {}

TesselWindow::~TesselWindow() = default;

bool TesselWindow::OnCreated() {
  if (!Win32Window::OnCreated()) {
    return false;
  }

  // Create has already scaled the window, so these are physical pixels and
  // the view starts at exactly the client area's size.
  const RECT frame = ClientBounds();
  const int width = frame.right - frame.left;
  const int height = frame.bottom - frame.top;

  const TesselEngineRef engine = CreateEngine(project);
  viewController.reset(engine != nullptr ? TesselViewControllerCreate(width, height, engine)
                                         : nullptr);
  if (!viewController) {
    return false;
  }
  const TesselViewRef view = TesselViewControllerGetView(viewController.get());
  if (view == nullptr) {
    return false;
  }

  RegisterPlugIns(TesselViewControllerGetEngine(viewController.get()));
  AttachContent(TesselViewGetNativeWindow(view));

  TesselEngineSetNextFrameCallback(
      TesselViewControllerGetEngine(viewController.get()),
      [](void* window) { static_cast<TesselWindow*>(window)->Show(); }, this);

  // The engine may have drawn its first frame before the callback existed;
  // a forced frame makes sure the callback still runs.
  TesselViewControllerForceRedraw(viewController.get());
  return true;
}

void TesselWindow::OnDestroying() {
  // reset() clears the field before the controller is destroyed, so a call
  // made while it shuts down finds nothing left to release.
  viewController.reset();
  Win32Window::OnDestroying();
}

LRESULT TesselWindow::HandleMessage(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
  if (viewController) {
    LRESULT result = 0;
    if (TesselViewControllerHandleTopLevelWindowProc(viewController.get(), hwnd, message, wparam,
                                                     lparam, &result)) {
      return result;
    }
  }

  if (message == WM_FONTCHANGE && viewController) {
    TesselEngineReloadSystemFonts(TesselViewControllerGetEngine(viewController.get()));
  }
  return Win32Window::HandleMessage(hwnd, message, wparam, lparam);
}

void TesselWindow::RegisterPlugIns(TesselEngineRef engine) {
  // The order is fixed: serial port first, window size second.
  SerialPortPluginRegisterWithRegistrar(
      TesselEngineGetPluginRegistrar(engine, SERIAL_PORT_PLUGIN_NAME));
  WindowSizePluginRegisterWithRegistrar(
      TesselEngineGetPluginRegistrar(engine, WINDOW_SIZE_PLUGIN_NAME));
}
