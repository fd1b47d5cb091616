// The application library's entry, run by the engine.
#include <QApplication>
#include <QPointer>
#include <future>
#include <memory>

#include "already_running_notice.h"
#include "application_font.h"
#include "decrypted_payloads.h"
#include "diagnostics.h"
#include "entry.h"
#include "exit_routine.h"
#include "my_app.h"
#include "product_work.h"
#include "qt_translation.h"
#include "run_lock.h"
#include "running_copy.h"
#include "session_end_guard.h"
#include "tessel/app.h"
#include "uploader_layout.h"
#include "window_size/window_size_plugin.h"

namespace {

void main() {
  // Before any window: the file dialog and the message boxes that Qt labels
  // itself speak the wizard's language.
  nemora::installQtJapaneseTranslation(*qApp);
  nemora::EntryServices services;
  services.ensureInitialized = tessel::ensureInitialized;
  services.sendWindowRequest = [](const QString& method, const QVariant& arguments) {
    return tessel::MethodChannel(QStringLiteral(WINDOW_SIZE_PLUGIN_CHANNEL))
        .invokeMethod(method, arguments);
  };
  services.temporaryDirectory = tessel::temporaryDirectory;
  // What start-up makes before it knows whether this copy may run: the lock
  // that it tries (kept for the run by the wizard, or read by the notice for
  // the copy that holds it), and the wizard, shown only with the lock held.
  struct StartUp {
    std::unique_ptr<nemora::RunLock> lock;
    std::unique_ptr<nemora::MyApp> wizard;
  };
  auto startUp = std::make_shared<StartUp>();
  services.claimSingleRun = [startUp](const QString& tempDirPath) {
    const tessel::AssetBundle bundle = tessel::AssetBundle::fromEngine();
    const nemora::UploaderLayout layout =
        nemora::makeUploaderLayout(tempDirPath, nemora::kWorkingFolderName, bundle.root());
    // Taking the lock writes its file through to the disk, which can take a
    // while; the wizard is made meanwhile.
    std::future<std::unique_ptr<nemora::RunLock>> locking =
        std::async(std::launch::async, [layout] {
          auto lock = std::make_unique<nemora::RunLock>(layout);
          // A copy that was killed during a write left the decrypted files
          // behind. Only the lock's holder may remove them: without the lock,
          // another copy may be writing from them right now. Staging starts
          // later, in the wizard.
          if (lock->state() == nemora::RunLock::State::Held) {
            nemora::removeDecryptedPayloads(layout);
          }
          return lock;
        });
    nemora::applyApplicationFont(*qApp, bundle);
    // The first frame shows the first step only; the other steps are built
    // right after it, or at once should the user leave the first step sooner.
    startUp->wizard = std::make_unique<nemora::MyApp>(
        std::make_unique<nemora::ProductWork>(bundle), layout, bundle, nullptr,
        nemora::MyStatefulWidget::LaterSteps::BuiltWhenNeeded);
    startUp->lock = locking.get();
    const bool mayRun = startUp->lock->state() != nemora::RunLock::State::HeldElsewhere;
    if (!mayRun) startUp->wizard.reset();
    return mayRun;
  };
  services.runApp = [startUp](const QString& tempDirPath) {
    nemora::keepRunLockUntilExit(std::move(startUp->lock));
    nemora::guardSessionEnd(startUp->wizard->wizard()->controller());
    const QString workingDirectory =
        nemora::makeUploaderLayout(tempDirPath, nemora::kWorkingFolderName).workingDirectory;
    // Later copies are answered once the window has shown: the first frame
    // does not wait for the session bus. A copy started before that shows
    // its notice as ever, and by the time its user presses it, this copy
    // answers.
    tessel::afterFirstFrame(
        [window = QPointer<nemora::MyApp>(startUp->wizard.get()), workingDirectory] {
          if (!window) return;
          window->wizard()->buildLaterSteps();
          nemora::answerLaterCopies(*window, workingDirectory);
        });
    tessel::runApp(std::move(startUp->wizard));
  };
  services.runAlreadyRunning = [startUp](const QString& tempDirPath) {
    const qint64 holder = startUp->lock->holder();
    const QString workingDirectory =
        nemora::makeUploaderLayout(tempDirPath, nemora::kWorkingFolderName).workingDirectory;
    // The notice alone: no empty window of this copy behind it.
    tessel::runWithoutView(
        std::make_unique<nemora::AlreadyRunningNotice>([holder, workingDirectory] {
          nemora::bringRunningCopyForward(holder, workingDirectory);
          nemora::exitRoutine(0);
        }));
  };
  nemora::runMain(services).onFailed(
      [] { nemora::reportUnhandledError(QStringLiteral("start-up"), std::current_exception()); });
}

}  // namespace

// The application's arguments are not used.
extern "C" TESSEL_APPLICATION_EXPORT void tessel_app_main(int, const char* const*) {
  try {
    main();
  } catch (const std::exception& error) {
    nemora::reportUnhandledError(QStringLiteral("start-up"), error);
  }
}
