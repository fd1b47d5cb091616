/*
 * Turns method calls on the plug-in's channel into requests on the top-level window. Registration
 * installs one handler, which asks the registrar for the view on each call, gets the matching
 * window object from a binding kept between calls, checks the arguments and passes them on. The
 * binding has to last because the window object holds state, such as the size limits. Each path
 * through the handler gives one answer: success, an error or not implemented.
 */
#include "window_size/window_size_plugin.h"

#include <QPointer>
#include <QVariantList>
#include <QWidget>

#include <exception>
#include <memory>
#include <optional>

#include "tessel/plugin_registrar.h"
#include "top_level_window.h"

#if defined(_WIN32)
#include "top_level_window_win32.h"
#else
#include "top_level_window_qt.h"
#endif

namespace {

using window_size::TopLevelWindow;
using window_size::WindowExtent;
using window_size::WindowFrame;

// The top-level window of the view that the registrar hands out, made anew
// when the registrar hands out another view.
struct WindowBinding {
  // A QPointer turns null when its widget is destroyed, so a new view at the same address is not
  // taken for the old one.
  QPointer<QWidget> view;
  std::unique_ptr<TopLevelWindow> window;

  TopLevelWindow& windowOf(QWidget& current) {
    if (view != &current || !window) {
#if defined(_WIN32)
      window = std::make_unique<window_size::Win32TopLevelWindow>(
          reinterpret_cast<HWND>(current.winId()));
#else
      window = std::make_unique<window_size::QtTopLevelWindow>(current);
#endif
      // Set only after the window was made: if making it throws, the next call tries again.
      view = &current;
    }
    return *window;
  }
};

// Gives nothing unless there are exactly count items and each converts to a number. A value that
// is no list becomes an empty one and fails the count.
std::optional<QList<double>> toNumbers(const QVariant& arguments, qsizetype count) {
  const QVariantList list = arguments.toList();
  if (list.size() != count) return std::nullopt;
  QList<double> numbers;
  for (const QVariant& item : list) {
    bool ok = false;
    numbers.append(item.toDouble(&ok));
    if (!ok) return std::nullopt;
  }
  return numbers;
}

void handle(tessel::PluginRegistrar& registrar, WindowBinding& binding, const QString& method,
            const QVariant& arguments, tessel::MethodResult& result) {
  QWidget* view = registrar.topLevelWindow();
  if (!view) {
    result.error(QStringLiteral("no-window"), QStringLiteral("The view has no window yet."));
    return;
  }
  const auto badArguments = [&result](const char* expected) {
    result.error(QStringLiteral("bad-arguments"), QLatin1String(expected));
  };
  try {
    TopLevelWindow& window = binding.windowOf(*view);
    if (method == QLatin1String("setWindowTitle")) {
      if (!arguments.canConvert<QString>()) return badArguments("A title text is expected.");
      window.setTitle(arguments.toString().toStdU16String());
    } else if (method == QLatin1String("setWindowFrame")) {
      const auto numbers = toNumbers(arguments, 4);
      if (!numbers) return badArguments("[left, top, width, height] is expected.");
      window.setFrame(WindowFrame{(*numbers)[0], (*numbers)[1], (*numbers)[2], (*numbers)[3]});
    } else if (method == QLatin1String("setWindowMinimumSize") ||
               method == QLatin1String("setWindowMaximumSize")) {
      const auto numbers = toNumbers(arguments, 2);
      if (!numbers) return badArguments("[width, height] is expected.");
      const WindowExtent size{(*numbers)[0], (*numbers)[1]};
      if (method == QLatin1String("setWindowMinimumSize")) {
        window.setMinimumSize(size);
      } else {
        window.setMaximumSize(size);
      }
    } else {
      result.notImplemented();
      return;
    }
  } catch (const std::exception& error) {
    // An exception from the window code ends here as an error answer, and success below is not
    // reached.
    result.error(QStringLiteral("window-error"), QString::fromUtf8(error.what()));
    return;
  }
  result.success();
}

}  // namespace

void WindowSizePluginRegisterWithRegistrar(TesselPluginRegistrarRef ref) {
  tessel::PluginRegistrar* registrar = tessel::PluginRegistrar::fromRef(ref);
  if (!registrar) return;
  // Shared with the handler, whose copies must all see the same binding. The registrar is held as
  // a plain pointer and must outlive the handler.
  auto binding = std::make_shared<WindowBinding>();
  registrar->setMethodCallHandler(
      QStringLiteral(WINDOW_SIZE_PLUGIN_CHANNEL),
      [registrar, binding](const QString& method, const QVariant& arguments,
                           tessel::MethodResult& result) {
        handle(*registrar, *binding, method, arguments, result);
      });
}
