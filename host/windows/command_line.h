#pragma once

#include <string>
#include <vector>

// The process's arguments after the program path, each as UTF-8.
std::vector<std::string> CommandLineArguments();

// text as UTF-8; empty for no text and for text that is not valid UTF-16,
// such as one with an unpaired surrogate.
std::string ToUtf8(const wchar_t* text);
