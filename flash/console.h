// The terminal that the reports may be drawn on.
#pragma once

namespace nemora::flash {

// Whether standard output is a terminal that takes ANSI cursor movement;
// on Windows a console is made to take it, and to take UTF-8.
bool standardOutputIsTerminal();

// The console is shared with the shell that started the program: its code
// pages and its output's mode are kept as they are found, and put back when
// the owner goes, or sooner by restoreConsole(). One owner at a time.
class ConsoleRestore {
 public:
  ConsoleRestore();
  ~ConsoleRestore();

  ConsoleRestore(const ConsoleRestore&) = delete;
  ConsoleRestore& operator=(const ConsoleRestore&) = delete;
};

// Puts back what the owner found, once; from any thread, also from a
// console's handler as the process ends.
void restoreConsole();

}  // namespace nemora::flash
