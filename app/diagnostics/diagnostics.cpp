/*
 * Formats diagnostic lines and sends them to the one stream chosen for the process. Both error
 * reports end in debugLine, so the chosen output applies to them too.
 */
#include "diagnostics.h"

#include <cstdio>

namespace nemora {

namespace {

// Set once at start-up, before any line is written.
DiagnosticsOutput output = DiagnosticsOutput::StandardOutput;

}  // namespace

void setDiagnosticsOutput(DiagnosticsOutput chosen) { output = chosen; }

void debugLine(const QString& text) {
  if (output == DiagnosticsOutput::Discarded) return;
  FILE* stream = output == DiagnosticsOutput::StandardError ? stderr : stdout;
  const QByteArray line = QStringLiteral("DEBUG: %1\n").arg(text).toUtf8();
  // Written by length and not as a format string, so a percent sign in the text comes out
  // unchanged.
  std::fwrite(line.constData(), 1, static_cast<size_t>(line.size()), stream);
  std::fflush(stream);
}

void reportUnhandledError(const QString& where, const std::exception& error) {
  debugLine(
      QStringLiteral("Unhandled error in %1: %2").arg(where, QString::fromUtf8(error.what())));
}

// Rethrows the error to learn its type: a std::exception goes to the overload above, anything else
// is logged as unknown. The pointer must not be null, which std::rethrow_exception forbids.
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
