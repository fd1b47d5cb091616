#pragma once

#include <string>

// The record that the tests read: one line per call, in call order, appended
// to the file named by TESSEL_STANDIN_LOG. Every stand-in DLL and test exe of
// a run writes to the same file. Without the variable nothing is written.
void StandInLog(const std::string& line);

// A setting of the stand-ins, from the environment; empty when unset.
std::wstring StandInSetting(const wchar_t* name);

std::string Utf8(const std::wstring& text);
