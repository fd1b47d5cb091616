#pragma once

#include <tessel/tessel_engine.h>

#include <memory>
#include <type_traits>

#include "engine_project.h"
#include "win32_window.h"

// The host's main window: its content is the UI engine's view. The window
// stays hidden until the engine has drawn a frame, so the user never sees an
// empty frame.
class TesselWindow : public Win32Window {
 public:
  explicit TesselWindow(const EngineProject& project);
  ~TesselWindow() override;

 protected:
  LRESULT HandleMessage(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) override;
  bool OnCreated() override;
  void OnDestroying() override;

 private:
  struct ViewControllerDeleter {
    void operator()(TesselViewControllerRef controller) const {
      TesselViewControllerDestroy(controller);
    }
  };
  using ViewControllerHandle =
      std::unique_ptr<std::remove_pointer_t<TesselViewControllerRef>, ViewControllerDeleter>;

  static void RegisterPlugIns(TesselEngineRef engine);

  EngineProject project;
  // Owns the engine and its view; declared after project so that it goes first.
  ViewControllerHandle viewController;
};
