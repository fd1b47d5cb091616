// Plug-in API of the Tessel engine: a registrar gives a plug-in its method
// channels and the top-level window that holds the view.
#pragma once

#include <QByteArray>
#include <QString>
#include <QVariant>
#include <functional>

#include "tessel/tessel_engine.h"

class QWidget;

namespace tessel {

// The reply to one method call.
class TESSEL_ENGINE_EXPORT MethodResult {
 public:
  explicit MethodResult(std::function<void(QByteArray)> send);
  void success(const QVariant& result = {});
  void error(const QString& code, const QString& message);
  void notImplemented();

 private:
  std::function<void(QByteArray)> send_;
  bool sent_ = false;
};

using MethodCallHandler =
    std::function<void(const QString& method, const QVariant& arguments, MethodResult& result)>;

class TESSEL_ENGINE_EXPORT PluginRegistrar {
 public:
  static PluginRegistrar* fromRef(TesselPluginRegistrarRef ref);

  virtual ~PluginRegistrar() = default;

  // Serves method calls on the channel; replaces an earlier handler.
  virtual void setMethodCallHandler(const QString& channel, MethodCallHandler handler) = 0;

  // The top-level window that holds the view.
  virtual QWidget* topLevelWindow() const = 0;
};

}  // namespace tessel
