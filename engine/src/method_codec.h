// The standard method codec: method calls and their replies as CBOR.
#pragma once

#include <QByteArray>
#include <QString>
#include <QVariant>

namespace tessel::internal {

struct MethodCall {
  QString method;
  QVariant arguments;
};

QByteArray encodeMethodCall(const MethodCall& call);
// Throws std::invalid_argument for a message that is not a method call.
MethodCall decodeMethodCall(const QByteArray& message);

QByteArray encodeSuccessEnvelope(const QVariant& result);
QByteArray encodeErrorEnvelope(const QString& code, const QString& message);
// Returns the result, or throws tessel::MethodCallError for an error reply.
QVariant decodeEnvelope(const QByteArray& envelope);

}  // namespace tessel::internal
