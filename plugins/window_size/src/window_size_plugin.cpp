#include "window_size/window_size_plugin.h"

#include <QVariantList>
#include <QWidget>

#include "tessel/plugin_registrar.h"

namespace {

// The values are the frame of the window, decorations included; Qt sizes
// the client area, so the decorations are taken off where they are known.
QSize frameExtra(const QWidget& window) {
  const QRect frame = window.frameGeometry();
  const QRect client = window.geometry();
  return {frame.width() - client.width(), frame.height() - client.height()};
}

bool toNumbers(const QVariant& arguments, qsizetype count, QList<double>& out) {
  const QVariantList list = arguments.toList();
  if (list.size() != count) return false;
  for (const QVariant& item : list) {
    bool ok = false;
    out.append(item.toDouble(&ok));
    if (!ok) return false;
  }
  return true;
}

int toExtent(double value, int extra) {
  return value < 0 ? QWIDGETSIZE_MAX : qMax(0, qRound(value) - extra);
}

void handle(tessel::PluginRegistrar& registrar, const QString& method, const QVariant& arguments,
            tessel::MethodResult& result) {
  QWidget* window = registrar.topLevelWindow();
  if (!window) {
    result.error(QStringLiteral("no-window"), QStringLiteral("The view has no window yet."));
    return;
  }
  QList<double> numbers;
  if (method == QLatin1String("setWindowTitle")) {
    if (!arguments.canConvert<QString>()) {
      result.error(QStringLiteral("bad-arguments"), QStringLiteral("A title text is expected."));
      return;
    }
    window->setWindowTitle(arguments.toString());
  } else if (method == QLatin1String("setWindowFrame")) {
    if (!toNumbers(arguments, 4, numbers)) {
      result.error(QStringLiteral("bad-arguments"),
                   QStringLiteral("[left, top, width, height] is expected."));
      return;
    }
    const QSize extra = frameExtra(*window);
    window->move(qRound(numbers[0]), qRound(numbers[1]));
    window->resize(qRound(numbers[2]) - extra.width(), qRound(numbers[3]) - extra.height());
  } else if (method == QLatin1String("setWindowMinimumSize") ||
             method == QLatin1String("setWindowMaximumSize")) {
    if (!toNumbers(arguments, 2, numbers)) {
      result.error(QStringLiteral("bad-arguments"), QStringLiteral("[width, height] is expected."));
      return;
    }
    const QSize extra = frameExtra(*window);
    const QSize size(toExtent(numbers[0], extra.width()), toExtent(numbers[1], extra.height()));
    if (method == QLatin1String("setWindowMinimumSize")) {
      window->setMinimumSize(size);
    } else {
      window->setMaximumSize(size);
    }
  } else {
    result.notImplemented();
    return;
  }
  result.success();
}

}  // namespace

void WindowSizePluginRegisterWithRegistrar(TesselPluginRegistrarRef ref) {
  tessel::PluginRegistrar* registrar = tessel::PluginRegistrar::fromRef(ref);
  if (!registrar) return;
  registrar->setMethodCallHandler(
      QStringLiteral(WINDOW_SIZE_PLUGIN_CHANNEL),
      [registrar](const QString& method, const QVariant& arguments, tessel::MethodResult& result) {
        handle(*registrar, method, arguments, result);
      });
}
