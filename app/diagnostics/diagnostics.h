// Diagnostic output: lines on standard output that begin with "DEBUG: ".
#pragma once

#include <QString>
#include <exception>

namespace nemora {

// Where the lines go. The wizard's go to standard output; a program whose
// standard output is for its own reports puts them elsewhere.
enum class DiagnosticsOutput { StandardOutput, StandardError, Discarded };
void setDiagnosticsOutput(DiagnosticsOutput output);

// Writes "DEBUG: " + text and a line break to the diagnostic output (standard
// output unless set otherwise), as UTF-8, and flushes it so that the line
// survives an immediate exit.
void debugLine(const QString& text);

// Reports an error that escaped a button action or an unawaited task. The
// program goes on.
void reportUnhandledError(const QString& where, const std::exception& error);
void reportUnhandledError(const QString& where, std::exception_ptr error);

}  // namespace nemora
