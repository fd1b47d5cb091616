// A scripted stand-in for the uploader. It records how it was started in the
// file named by NEMORA_STAND_IN_RECORD (working directory, program, then one
// argument a line) and what it read: the configuration file (-C) and the
// firmware file (-U) that its arguments name, each copied beside the record
// as RECORD.NAME (nothing for a file it cannot read). It then follows the
// script named by NEMORA_STAND_IN_SCRIPT, one command a line:
//   chunk TEXT   write TEXT to the error stream (escapes \n, \r, \\ and \xHH)
//   sleep MS     pause
//   await FILE   create FILE.waiting, then wait until FILE exists
//   hang         wait until stopped
//   crash        end abnormally
//   exit CODE    end with CODE
//   verify       the end of the write's commands: the ones after it are a
//                read-back's
// A script without exit ends with 0. Started as a read-back (to compare the
// flash with a file, -Uflash:v:FILE:i), the stand-in records into
// RECORD.verify instead, and follows only the commands after "verify"; with
// none, it ends with 0 at once.
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "uploader_stand_in_stream.h"

namespace {

namespace fs = std::filesystem;

[[noreturn]] void die(const std::string& message) {
  stand_in::writeErrorChunk("stand-in: " + message + "\n");
  std::exit(121);
}

std::string unescape(const std::string& text) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '\\' || i + 1 == text.size()) {
      out += text[i];
      continue;
    }
    const char kind = text[++i];
    if (kind == 'n') {
      out += '\n';
    } else if (kind == 'r') {
      out += '\r';
    } else if (kind == 'x' && i + 2 < text.size()) {
      out += static_cast<char>(std::stoi(text.substr(i + 1, 2), nullptr, 16));
      i += 2;
    } else {
      out += kind;
    }
  }
  return out;
}

bool startsWith(const std::string& text, const std::string& prefix) {
  return text.rfind(prefix, 0) == 0;
}

// The file that an argument names for reading: "-CFILE", "-Uflash:w:FILE:i"
// or "-Uflash:v:FILE:i"; empty for any other argument.
std::string fileRead(const std::string& argument) {
  if (startsWith(argument, "-C")) return argument.substr(2);
  for (const std::string operation : {"-Uflash:w:", "-Uflash:v:"}) {
    if (!startsWith(argument, operation)) continue;
    const std::string rest = argument.substr(operation.size());
    return rest.substr(0, rest.rfind(':'));
  }
  return {};
}

bool isReadBack(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    if (startsWith(argv[i], "-Uflash:v:")) return true;
  }
  return false;
}

void record(int argc, char** argv, bool readBack) {
  const char* recordName = std::getenv("NEMORA_STAND_IN_RECORD");
  if (!recordName) return;
  const std::string name = std::string(recordName) + (readBack ? ".verify" : "");
  std::ofstream out(name, std::ios::binary);
  out << fs::current_path().string() << '\n';
  for (int i = 0; i < argc; ++i) out << argv[i] << '\n';
  for (int i = 1; i < argc; ++i) {
    const std::string file = fileRead(argv[i]);
    if (file.empty()) continue;
    std::ifstream in(file, std::ios::binary);
    if (!in) continue;
    std::ofstream(name + '.' + fs::path(file).filename().string(), std::ios::binary) << in.rdbuf();
  }
}

void sleepMs(long ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

}  // namespace

int main(int argc, char** argv) {
  const bool readBack = isReadBack(argc, argv);
  record(argc, argv, readBack);
  const char* scriptName = std::getenv("NEMORA_STAND_IN_SCRIPT");
  if (!scriptName) die("NEMORA_STAND_IN_SCRIPT is not set");
  std::ifstream script(scriptName, std::ios::binary);
  if (!script) die(std::string("cannot open ") + scriptName);
  std::string line;
  // A read-back skips the write's commands.
  bool following = !readBack;
  while (std::getline(script, line)) {
    if (line == "verify") {
      if (!following) {
        following = true;
        continue;
      }
      return 0;
    }
    if (!following) continue;
    const size_t space = line.find(' ');
    const std::string command = line.substr(0, space);
    const std::string operand = space == std::string::npos ? std::string() : line.substr(space + 1);
    if (command == "chunk") {
      stand_in::writeErrorChunk(unescape(operand));
      stand_in::waitUntilErrorStreamRead();
    } else if (command == "sleep") {
      sleepMs(std::stol(operand));
    } else if (command == "await") {
      std::ofstream(operand + ".waiting").put('\n');
      while (!fs::exists(operand)) sleepMs(5);
    } else if (command == "hang") {
      for (;;) sleepMs(1000);
    } else if (command == "crash") {
      std::abort();
    } else if (command == "exit") {
      return std::stoi(operand);
    } else if (!command.empty()) {
      die("unknown command " + command);
    }
  }
  return 0;
}
