// A small application library for the engine tests: its entry records its
// arguments and shows a plain root view. The root fills its background, as
// an application's page does, so it hides the view behind it. With the
// argument --without-view it runs in a window of its own instead, named
// "own window". Its root gets the property "afterFirstFrame" once the
// engine runs what waits for the first frame.
#include <QLabel>
#include <QPointer>
#include <QStringList>

#include "tessel/app.h"
#include "tessel/tessel_engine.h"

namespace {
QStringList& received() {
  static QStringList arguments;
  return arguments;
}
}  // namespace

extern "C" __attribute__((visibility("default"))) const QStringList* testApplicationArguments() {
  return &received();
}

extern "C" __attribute__((visibility("default"))) void tessel_app_main(int argc,
                                                                       const char* const* argv) {
  received().clear();
  for (int i = 0; i < argc; ++i) received().append(QString::fromUtf8(argv[i]));
  tessel::ensureInitialized();
  if (received().contains(QStringLiteral("--without-view"))) {
    auto window = std::make_unique<QLabel>(QStringLiteral("a window of its own"));
    window->setObjectName(QStringLiteral("own window"));
    tessel::runWithoutView(std::move(window));
    return;
  }
  auto root = std::make_unique<QLabel>(QStringLiteral("test application"));
  root->setAutoFillBackground(true);
  tessel::afterFirstFrame([label = QPointer<QLabel>(root.get())] {
    if (label) label->setProperty("afterFirstFrame", true);
  });
  tessel::runApp(std::move(root));
}
