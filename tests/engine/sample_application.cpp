// A small application library for the engine tests: its entry records its
// arguments and shows a plain root view. The root fills its background, as
// an application's page does, so it hides the view behind it.
#include <QLabel>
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
  auto root = std::make_unique<QLabel>(QStringLiteral("test application"));
  root->setAutoFillBackground(true);
  tessel::runApp(std::move(root));
}
