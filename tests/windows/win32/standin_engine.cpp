// Stand-in for the UI engine library, for the host's tests only. It keeps the
// engine's C API with a plain child window as the view and records every call
// in order (standin_log.h). Settings, from the environment:
//   TESSEL_STANDIN_FAIL    "engine" or "view": that creation fails.
//   TESSEL_STANDIN_CLAIM   "0x001d=7,0x8001=1234": top-level messages that the
//                          engine handles, with the result it returns.
//   TESSEL_STANDIN_FRAMES  "early": a frame is drawn while the view is being
//                          created, before any callback can be set;
//                          "none": no frame is ever drawn.
//   TESSEL_STANDIN_CLOSE_AFTER_FIRST_FRAME  "1": once the next-frame callback
//                          has run, the top-level window is asked to close.
#include <windows.h>

// Needs windows.h before it.
#include <shellscalingapi.h>

#include <cstdio>
#include <cwchar>
#include <map>
#include <memory>
#include <optional>
#include <sstream>
#include <string>

#include "standin_log.h"
#include "standin_registrar.h"
#include "standin_view.h"

namespace {

// The bytes are read as unsigned char because a negative char would widen to an int and print as
// ffffffe3 instead of e3. Three chars hold two digits and the terminator; "Az" gives "417a".
std::string Hex(const std::string& bytes) {
  std::string hex;
  char digits[3];
  for (const unsigned char byte : bytes) {
    std::snprintf(digits, sizeof(digits), "%02x", byte);
    hex += digits;
  }
  return hex;
}

// Padded to four digits, so WM_CLOSE is logged as 0x0010. Even a full 32-bit value needs only 11
// of the 16 chars.
std::string MessageName(UINT message) {
  char name[16];
  std::snprintf(name, sizeof(name), "0x%04x", message);
  return name;
}

// Looks the message up in the comma-separated claims, read afresh on each call. With
// "0x001d=7,0x8001=1234", message 0x8001 gives 1234 and 0x0010 gives no value. The first match
// wins, and an item without "=" is skipped.
std::optional<LRESULT> ClaimedResult(UINT message) {
  std::wistringstream claims(StandInSetting(L"TESSEL_STANDIN_CLAIM"));
  std::wstring claim;
  while (std::getline(claims, claim, L',')) {
    const std::size_t separator = claim.find(L'=');
    if (separator == std::wstring::npos) {
      continue;
    }
    // Base 0 accepts both hexadecimal with 0x and plain decimal, for the message as for the
    // result.
    if (std::wcstoul(claim.substr(0, separator).c_str(), nullptr, 0) == message) {
      return static_cast<LRESULT>(std::wcstoll(claim.substr(separator + 1).c_str(), nullptr, 0));
    }
  }
  return std::nullopt;
}

// Records once that someone retrieves messages on the thread: the host's
// message loop has started.
void WatchForMessageLoop() {
  // Both are static because a hook procedure can capture nothing and the hook outlives this call.
  // watching stays true after the hook is removed, so whichever entry point comes first installs
  // it and no later one does so again.
  static HHOOK hook = nullptr;
  static bool watching = false;
  if (watching) {
    return;
  }
  watching = true;
  hook = SetWindowsHookExW(
      WH_GETMESSAGE,
      [](int code, WPARAM wparam, LPARAM lparam) -> LRESULT {
        // Passed on before the hook is removed, so that the rest of the chain still sees this
        // message.
        const LRESULT next = CallNextHookEx(hook, code, wparam, lparam);
        if (hook != nullptr) {
          StandInLog("message loop running");
          UnhookWindowsHookEx(hook);
          hook = nullptr;
        }
        return next;
      },
      nullptr, GetCurrentThreadId());
}

}  // namespace

// Holds at most one pending frame callback, and owns the registrars by plug-in name; a registrar
// pointer given out is valid until the engine is deleted.
struct TesselEngine_ {
  TesselFrameCallback frameCallback = nullptr;
  void* frameCallbackData = nullptr;
  std::map<std::string, std::unique_ptr<TesselPluginRegistrar_>> registrars;
};

struct TesselView_ {
  std::unique_ptr<StandInView> window;
};

// The order of the members matters: the view is destroyed before the engine, and its frame
// function holds a plain pointer to that engine.
struct TesselViewController_ {
  std::unique_ptr<TesselEngine_> engine;
  TesselView_ view;
};

namespace {

// Called by StandInView::DrawFrame after each frame. With a callback set, the log reads "frame N",
// "next-frame callback", whatever the callback itself logs, then the visibility.
void OnFrameDrawn(TesselEngine_& engine, HWND view, int frameNumber) {
  StandInLog("frame " + std::to_string(frameNumber));
  if (engine.frameCallback == nullptr) {
    return;
  }
  // Dropped before it runs: the callback may set a new one.
  const TesselFrameCallback callback = engine.frameCallback;
  void* const data = engine.frameCallbackData;
  engine.frameCallback = nullptr;
  engine.frameCallbackData = nullptr;
  StandInLog("next-frame callback");
  callback(data);
  // Logged after the callback, so it shows whether the top-level window is visible once the host
  // has reacted to the first frame. GA_ROOT climbs from the view to whichever window holds it now.
  StandInLog(std::string("top-level visible ") +
             (IsWindowVisible(GetAncestor(view, GA_ROOT)) ? "1" : "0"));
  if (StandInSetting(L"TESSEL_STANDIN_CLOSE_AFTER_FIRST_FRAME") == L"1") {
    // Posted rather than sent, so the window closes from the message loop and not while the view
    // is still inside DrawFrame.
    PostMessageW(GetAncestor(view, GA_ROOT), WM_CLOSE, 0, 0);
  }
}

}  // namespace

TesselEngineRef TesselEngineCreate(const TesselEngineProperties* properties) {
  WatchForMessageLoop();
  StandInLog("TesselEngineCreate assets=" + Utf8(properties->assets_path) +
             " icu=" + Utf8(properties->icu_data_path) +
             " app=" + Utf8(properties->application_library_path) + " entry=" +
             (properties->entry_point_name != nullptr ? properties->entry_point_name : "(null)") +
             " argc=" + std::to_string(properties->entry_argument_count) +
             " argv=" + (properties->entry_arguments != nullptr ? "array" : "(null)"));
  // Arguments are logged in hex so that a line break or a non-ASCII byte cannot split or garble
  // the record.
  for (int index = 0; index < properties->entry_argument_count; ++index) {
    StandInLog("argument " + std::to_string(index) + " " + Hex(properties->entry_arguments[index]));
  }
  // Checked after the logging, so a run that is meant to fail still records what the host passed.
  if (StandInSetting(L"TESSEL_STANDIN_FAIL") == L"engine") {
    StandInLog("TesselEngineCreate failed");
    return nullptr;
  }
  return new TesselEngine_();
}

bool TesselEngineDestroy(TesselEngineRef engine) {
  StandInLog("TesselEngineDestroy");
  delete engine;
  return true;
}

// Takes over the engine at once. On the failing path it is therefore deleted here too, without a
// "TesselEngineDestroy" line, and the caller must not destroy it again.
TesselViewControllerRef TesselViewControllerCreate(int width, int height, TesselEngineRef engine) {
  WatchForMessageLoop();
  StandInLog("TesselViewControllerCreate " + std::to_string(width) + "x" + std::to_string(height));
  std::unique_ptr<TesselEngine_> owned(engine);
  if (StandInSetting(L"TESSEL_STANDIN_FAIL") == L"view") {
    StandInLog("TesselViewControllerCreate failed");
    return nullptr;
  }

  auto controller = std::make_unique<TesselViewController_>();
  controller->engine = std::move(owned);
  // The frame function outlives this call, so it captures the engine's heap address, which stays
  // the same when ownership moves to the controller.
  TesselEngine_* const engineState = controller->engine.get();
  controller->view.window = std::make_unique<StandInView>(
      width, height,
      [engineState](HWND view, int frameNumber) { OnFrameDrawn(*engineState, view, frameNumber); });

  // With "early" the frame is drawn synchronously, before the host has a controller; no callback
  // is set yet, so OnFrameDrawn logs the frame and returns. Otherwise the frame is only posted and
  // waits for the message loop.
  const std::wstring frames = StandInSetting(L"TESSEL_STANDIN_FRAMES");
  if (frames == L"early") {
    controller->view.window->DrawFrame();
  } else if (frames != L"none") {
    // A real engine's first frame comes from its own start-up, after the
    // host has had its chance to set a callback.
    controller->view.window->RequestFrame();
  }
  return controller.release();
}

void TesselViewControllerDestroy(TesselViewControllerRef controller) {
  StandInLog("TesselViewControllerDestroy");
  delete controller;
}

TesselEngineRef TesselViewControllerGetEngine(TesselViewControllerRef controller) {
  return controller->engine.get();
}

TesselViewRef TesselViewControllerGetView(TesselViewControllerRef controller) {
  StandInLog("TesselViewControllerGetView");
  return &controller->view;
}

TesselNativeWindow TesselViewGetNativeWindow(TesselViewRef view) {
  StandInLog("TesselViewGetNativeWindow");
  return view->window->Window();
}

TesselPluginRegistrarRef TesselEngineGetPluginRegistrar(TesselEngineRef engine,
                                                        const char* plugin_name) {
  StandInLog(std::string("TesselEngineGetPluginRegistrar ") + plugin_name);
  // A new name creates an empty slot that is filled below; asking again for the same name returns
  // the same registrar.
  std::unique_ptr<TesselPluginRegistrar_>& registrar = engine->registrars[plugin_name];
  if (!registrar) {
    registrar = std::make_unique<TesselPluginRegistrar_>();
    // Cuts names to 63 characters for the log; the map key keeps the full name.
    std::snprintf(registrar->pluginName, sizeof(registrar->pluginName), "%s", plugin_name);
  }
  return registrar.get();
}

void TesselEngineReloadSystemFonts(TesselEngineRef) { StandInLog("TesselEngineReloadSystemFonts"); }

// Replaces a callback that is still pending, and null clears it. It runs for one frame only; a
// later frame needs a new call.
void TesselEngineSetNextFrameCallback(TesselEngineRef engine, TesselFrameCallback callback,
                                      void* user_data) {
  StandInLog("TesselEngineSetNextFrameCallback");
  engine->frameCallback = callback;
  engine->frameCallbackData = user_data;
}

// With "none" the call is logged but no frame follows, so a pending callback stays pending.
void TesselViewControllerForceRedraw(TesselViewControllerRef controller) {
  StandInLog("TesselViewControllerForceRedraw");
  if (StandInSetting(L"TESSEL_STANDIN_FRAMES") != L"none") {
    controller->view.window->RequestFrame();
  }
}

void TesselDesktopResyncOutputStreams() { StandInLog("TesselDesktopResyncOutputStreams"); }

// Logs every message offered, claimed or not. *result is written only when the function returns
// true.
bool TesselViewControllerHandleTopLevelWindowProc(TesselViewControllerRef, HWND, UINT message,
                                                  WPARAM, LPARAM, LRESULT* result) {
  StandInLog("offer " + MessageName(message));
  const std::optional<LRESULT> claimed = ClaimedResult(message);
  if (!claimed) {
    return false;
  }
  StandInLog("claimed " + MessageName(message) + " -> " + std::to_string(*claimed));
  *result = *claimed;
  return true;
}

// The host may ask for the DPI before it creates an engine, so the watch can start here too. If
// the query fails, 96 is reported.
UINT TesselDesktopGetDpiForMonitor(HMONITOR monitor) {
  WatchForMessageLoop();
  UINT dpiX = 96;
  UINT dpiY = 96;
  if (FAILED(GetDpiForMonitor(monitor, MDT_EFFECTIVE_DPI, &dpiX, &dpiY))) {
    dpiX = 96;
  }
  StandInLog("TesselDesktopGetDpiForMonitor " + std::to_string(dpiX));
  return dpiX;
}
