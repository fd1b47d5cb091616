/*
 * Asks isatty whether standard output is a terminal.
 */
#include <unistd.h>

#include "console.h"

namespace nemora::flash {

bool standardOutputIsTerminal() { return ::isatty(STDOUT_FILENO) == 1; }

}  // namespace nemora::flash
