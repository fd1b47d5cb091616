// Delivers encoded messages between the application and the plug-ins.
#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>
#include <functional>
#include <map>
#include <optional>

namespace tessel::internal {

class BinaryMessenger {
 public:
  // An absent reply means that no handler serves the channel.
  using Reply = std::function<void(std::optional<QByteArray>)>;
  using Handler = std::function<void(const QByteArray& message, Reply reply)>;

  explicit BinaryMessenger(QObject* context) : context_(context) {}

  void setHandler(const QString& channel, Handler handler);

  // Messages are delivered on the event loop, never inside send(), as
  // platform messages are: a handler registered after the send, but before
  // the loop runs, still receives it.
  void send(const QString& channel, const QByteArray& message, Reply reply);

 private:
  QObject* context_;
  std::map<QString, Handler> handlers_;
};

}  // namespace tessel::internal
