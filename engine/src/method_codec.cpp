/*
 * Turns method calls and their replies into CBOR maps and back. A call holds the method's name and
 * arguments; a reply holds either a result or an error code with a message. Both decoders read
 * their bytes through decodeMap, so malformed input ends in std::invalid_argument.
 */
#include "method_codec.h"

#include <QCborMap>
#include <QCborValue>
#include <stdexcept>

#include "tessel/app.h"

namespace tessel::internal {

namespace {
const QString kMethod = QStringLiteral("method");
const QString kArguments = QStringLiteral("args");
const QString kResult = QStringLiteral("result");
const QString kErrorCode = QStringLiteral("error");
const QString kErrorMessage = QStringLiteral("message");

QCborMap decodeMap(const QByteArray& bytes, const char* what) {
  QCborParserError error;
  const QCborValue value = QCborValue::fromCbor(bytes, &error);
  // Empty bytes are a parser error, so an empty reply throws here instead of passing for a null
  // result.
  if (error.error != QCborError::NoError || !value.isMap()) {
    throw std::invalid_argument(std::string("malformed ") + what);
  }
  return value.toMap();
}
}  // namespace

QByteArray encodeMethodCall(const MethodCall& call) {
  QCborMap map;
  map.insert(kMethod, call.method);
  map.insert(kArguments, QCborValue::fromVariant(call.arguments));
  return map.toCborValue().toCbor();
}

MethodCall decodeMethodCall(const QByteArray& message) {
  const QCborMap map = decodeMap(message, "method call");
  // A missing key reads as undefined, which is not a string either; missing arguments are accepted
  // as an invalid QVariant.
  if (!map.value(kMethod).isString()) throw std::invalid_argument("method call without a method");
  return {map.value(kMethod).toString(), map.value(kArguments).toVariant()};
}

QByteArray encodeSuccessEnvelope(const QVariant& result) {
  QCborMap map;
  map.insert(kResult, QCborValue::fromVariant(result));
  return map.toCborValue().toCbor();
}

QByteArray encodeErrorEnvelope(const QString& code, const QString& message) {
  QCborMap map;
  map.insert(kErrorCode, code);
  map.insert(kErrorMessage, message);
  return map.toCborValue().toCbor();
}

QVariant decodeEnvelope(const QByteArray& envelope) {
  const QCborMap map = decodeMap(envelope, "method reply");
  // The key's presence decides, so an error with an empty code still throws.
  if (map.contains(kErrorCode)) {
    throw MethodCallError(map.value(kErrorCode).toString(), map.value(kErrorMessage).toString());
  }
  return map.value(kResult).toVariant();
}

}  // namespace tessel::internal
