// Runs a program in a console of this program's own, as a technician's
// console window runs nemora01-flash.exe, and presses Ctrl-C there once a
// file appears:
//   console_ctrl GO OUT ERR EXE [ARGUMENTS...]
// EXE's standard output and error go to the files OUT and ERR; its console
// is this one. Once the file GO exists, Ctrl-C goes to every program of the
// console (this one ignores it). Then it waits for EXE's end and prints
// "exitCode=N" on its own standard output, or "exitCode=none" when nothing
// came within two minutes of the start or of the Ctrl-C (then EXE is ended);
// the exit code is 0 unless the console or EXE could not be made.
#include <windows.h>

#include <cstdio>
#include <memory>
#include <string>
#include <type_traits>

namespace {

constexpr DWORD kPatienceMs = 120000;

struct HandleCloser {
  void operator()(HANDLE handle) const { CloseHandle(handle); }
};
using Handle = std::unique_ptr<std::remove_pointer_t<HANDLE>, HandleCloser>;

void say(HANDLE output, const std::string& line) {
  DWORD written = 0;
  WriteFile(output, line.data(), static_cast<DWORD>(line.size()), &written, nullptr);
}

Handle inheritableFile(const wchar_t* path) {
  SECURITY_ATTRIBUTES attributes{sizeof attributes, nullptr, TRUE};
  return Handle(CreateFileW(path, GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, &attributes,
                            CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
}

// Every argument in quotes; none of the tests' holds a quote of its own.
std::wstring commandLine(int count, wchar_t** arguments) {
  std::wstring line;
  for (int i = 0; i < count; ++i) {
    if (i > 0) line += L' ';
    line += L'"';
    line += arguments[i];
    line += L'"';
  }
  return line;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  if (argc < 5) {
    std::fprintf(stderr, "usage: console_ctrl GO OUT ERR EXE [ARGUMENTS...]\n");
    return 2;
  }
  // The test reads this program's answer from the pipe that it was given.
  const HANDLE answer = GetStdHandle(STD_OUTPUT_HANDLE);
  FreeConsole();
  if (!AllocConsole()) {
    say(answer, "no console: " + std::to_string(GetLastError()) + "\n");
    return 1;
  }
  // Handlers are asked last first, and the default one would end this
  // program with the Ctrl-C that it sends.
  SetConsoleCtrlHandler([](DWORD) -> BOOL { return TRUE; }, TRUE);

  const Handle output = inheritableFile(argv[2]);
  const Handle error = inheritableFile(argv[3]);
  if (output.get() == INVALID_HANDLE_VALUE || error.get() == INVALID_HANDLE_VALUE) {
    say(answer, "no output files: " + std::to_string(GetLastError()) + "\n");
    return 1;
  }
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = nullptr;
  startup.hStdOutput = output.get();
  startup.hStdError = error.get();
  std::wstring line = commandLine(argc - 4, argv + 4);
  PROCESS_INFORMATION started{};
  if (!CreateProcessW(argv[4], line.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup,
                      &started)) {
    say(answer, "not started: " + std::to_string(GetLastError()) + "\n");
    return 1;
  }
  const Handle process(started.hProcess);
  CloseHandle(started.hThread);

  bool pressed = false;
  for (DWORD waited = 0; waited < kPatienceMs; waited += 100) {
    if (WaitForSingleObject(process.get(), 100) == WAIT_OBJECT_0) break;
    if (GetFileAttributesW(argv[1]) != INVALID_FILE_ATTRIBUTES) {
      pressed = GenerateConsoleCtrlEvent(CTRL_C_EVENT, 0) != FALSE;
      break;
    }
  }
  if (pressed) say(answer, "pressed=Ctrl-C\n");
  DWORD code = 0;
  if (WaitForSingleObject(process.get(), kPatienceMs) != WAIT_OBJECT_0 ||
      !GetExitCodeProcess(process.get(), &code)) {
    TerminateProcess(process.get(), 1);
    say(answer, "exitCode=none\n");
    return 0;
  }
  say(answer, "exitCode=" + std::to_string(code) + "\n");
  return 0;
}
