#include "diagnostics.h"

#include <cstdio>

namespace nemora {

void debugLine(const QString& text) {
  const QByteArray line = QStringLiteral("DEBUG: %1\n").arg(text).toUtf8();
  std::fwrite(line.constData(), 1, static_cast<size_t>(line.size()), stdout);
  std::fflush(stdout);
}

void reportUnhandledError(const QString& where, const std::exception& error) {
  debugLine(
      QStringLiteral("Unhandled error in %1: %2").arg(where, QString::fromUtf8(error.what())));
}

void reportUnhandledError(const QString& where, std::exception_ptr error) {
  try {
    std::rethrow_exception(error);
  } catch (const std::exception& e) {
    reportUnhandledError(where, e);
  } catch (...) {
    debugLine(QStringLiteral("Unhandled error in %1: unknown error").arg(where));
  }
}

}  // namespace nemora
