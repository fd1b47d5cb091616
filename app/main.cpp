// The application library's entry, run by the engine.
#include <QApplication>
#include <memory>

#include "diagnostics.h"
#include "entry.h"
#include "product_operations.h"
#include "screens/application_font.h"
#include "screens/my_app.h"
#include "tessel/app.h"
#include "window_size/window_size_plugin.h"

namespace {

void main() {
  nemora::EntryServices services;
  services.ensureInitialized = tessel::ensureInitialized;
  services.sendWindowRequest = [](const QString& method, const QVariant& arguments) {
    return tessel::MethodChannel(QStringLiteral(WINDOW_SIZE_PLUGIN_CHANNEL))
        .invokeMethod(method, arguments);
  };
  services.temporaryDirectory = tessel::temporaryDirectory;
  services.runApp = [] {
    nemora::applyApplicationFont(*qApp);
    tessel::runApp(std::make_unique<nemora::MyApp>(nemora::productOperations(),
                                                   tessel::AssetBundle::fromEngine()));
  };
  nemora::runMain(services).onFailed(
      [] { nemora::reportUnhandledError(QStringLiteral("start-up"), std::current_exception()); });
}

}  // namespace

// The application's arguments are not used.
extern "C" TESSEL_ENGINE_EXPORT void tessel_app_main(int, const char* const*) {
  try {
    main();
  } catch (const std::exception& error) {
    nemora::reportUnhandledError(QStringLiteral("start-up"), error);
  }
}
