// The application library's entry, run by the engine.
#include <QApplication>
#include <memory>

#include "application_font.h"
#include "diagnostics.h"
#include "entry.h"
#include "my_app.h"
#include "product_work.h"
#include "uploader_layout.h"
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
  services.runApp = [](const QString& tempDirPath) {
    const tessel::AssetBundle bundle = tessel::AssetBundle::fromEngine();
    nemora::applyApplicationFont(*qApp, bundle);
    tessel::runApp(std::make_unique<nemora::MyApp>(std::make_unique<nemora::ProductWork>(bundle),
                                                   nemora::makeUploaderLayout(tempDirPath),
                                                   bundle));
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
