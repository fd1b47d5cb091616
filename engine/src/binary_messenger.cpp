/*
 * Keeps one handler per channel and looks it up at delivery, so a replacement also receives
 * messages already queued.
 */
#include "binary_messenger.h"

#include <QTimer>

namespace tessel::internal {

void BinaryMessenger::setHandler(const QString& channel, Handler handler) {
  if (handler) {
    handlers_[channel] = std::move(handler);
  } else {
    handlers_.erase(channel);
  }
}

void BinaryMessenger::send(const QString& channel, const QByteArray& message, Reply reply) {
  // Tied to context_: if that object is destroyed first, no reply comes.
  QTimer::singleShot(0, context_, [this, channel, message, reply = std::move(reply)] {
    const auto it = handlers_.find(channel);
    if (it == handlers_.end()) {
      reply(std::nullopt);
      return;
    }
    it->second(message, reply);
  });
}

}  // namespace tessel::internal
