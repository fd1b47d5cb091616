/*
 * Connects a plug-in's handlers to the engine's binary messenger. An incoming message is decoded
 * into a call and passed to the handler with a MethodResult, which encodes the answer and sends it
 * at most once.
 */
#include "registrar.h"

#include <QWidget>

#include "engine.h"
#include "method_codec.h"
#include "view.h"

namespace tessel {

MethodResult::MethodResult(std::function<void(QByteArray)> send) : send_(std::move(send)) {}

void MethodResult::success(const QVariant& result) {
  if (sent_) return;
  // Set before sending, so that an answer given from within send_ is dropped too.
  sent_ = true;
  send_(internal::encodeSuccessEnvelope(result));
}

void MethodResult::error(const QString& code, const QString& message) {
  if (sent_) return;
  sent_ = true;
  send_(internal::encodeErrorEnvelope(code, message));
}

void MethodResult::notImplemented() {
  if (sent_) return;
  sent_ = true;
  // Empty bytes stand for "not implemented": an encoded envelope is a CBOR map and takes at least
  // one byte.
  send_(QByteArray());
}

PluginRegistrar* PluginRegistrar::fromRef(TesselPluginRegistrarRef ref) {
  return reinterpret_cast<PluginRegistrar*>(ref);
}

}  // namespace tessel

namespace tessel::internal {

void Registrar::setMethodCallHandler(const QString& channel, MethodCallHandler handler) {
  // The wrapper below is never empty itself, so an empty handler has to be caught before it is
  // wrapped.
  if (!handler) {
    engine_.messenger().setHandler(channel, nullptr);
    return;
  }
  engine_.messenger().setHandler(
      channel, [handler = std::move(handler)](const QByteArray& message,
                                              const BinaryMessenger::Reply& reply) {
        MethodResult result([reply](const QByteArray& envelope) {
          if (envelope.isEmpty()) {
            reply(std::nullopt);
          } else {
            reply(envelope);
          }
        });
        try {
          const MethodCall call = decodeMethodCall(message);
          handler(call.method, call.arguments, result);
        } catch (const std::exception& error) {
          // Undecodable messages end here too: the caller gets the code "error" with a text such
          // as "malformed method call".
          result.error(QStringLiteral("error"), QString::fromUtf8(error.what()));
        }
      });
}

QWidget* Registrar::topLevelWindow() const {
  View* view = engine_.view();
  return view ? view->window() : nullptr;
}

}  // namespace tessel::internal
