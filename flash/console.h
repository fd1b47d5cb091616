// The terminal that the reports may be drawn on.
#pragma once

namespace nemora::flash {

// Whether standard output is a terminal that takes ANSI cursor movement;
// on Windows a console is made to take it, and to take UTF-8.
bool standardOutputIsTerminal();

}  // namespace nemora::flash
