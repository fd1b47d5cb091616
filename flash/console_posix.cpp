#include <unistd.h>

#include "console.h"

namespace nemora::flash {

bool standardOutputIsTerminal() { return ::isatty(STDOUT_FILENO) == 1; }

// A terminal is changed by nothing but the reports' escape sequences, which
// leave it as they find it.
ConsoleRestore::ConsoleRestore() = default;

ConsoleRestore::~ConsoleRestore() = default;

void restoreConsole() {}

}  // namespace nemora::flash
