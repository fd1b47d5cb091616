#include "listed_ports.h"

#include <windows.h>

#include <algorithm>
#include <optional>

#include "ports_class.h"
#include "serial_comm.h"
#include "utf8.h"

namespace serialport {

namespace {

// Windows looks device names up without regard to case: \\.\com5 opens the
// same port as \\.\COM5. So a name that differs from a listed one only in
// case names that port, and is compared as the system compares such names
// (ordinal, with the system's upper-case mapping, not the user's locale).
bool sameDeviceName(std::wstring_view a, std::wstring_view b) {
  return CompareStringOrdinal(a.data(), static_cast<int>(a.size()), b.data(),
                              static_cast<int>(b.size()), TRUE) == CSTR_EQUAL;
}

bool contains(const std::vector<std::wstring>& names, std::wstring_view wanted) {
  return std::any_of(names.begin(), names.end(),
                     [wanted](const std::wstring& name) { return sameDeviceName(name, wanted); });
}

void addNew(std::vector<std::wstring>& names, std::vector<std::wstring> source) {
  for (std::wstring& name : source) {
    if (!contains(names, name)) names.push_back(std::move(name));
  }
}

// A port that both sources list, or that one lists twice, is one port, and
// keeps the first spelling that the order above gives it.
std::vector<std::wstring> listedNames() {
  std::vector<std::wstring> names;
  addNew(names, serialCommNames());
  addNew(names, portsClassNames());
  return names;
}

}  // namespace

std::vector<std::string> listedPortNames() {
  std::vector<std::string> names;
  for (const std::wstring& value : listedNames()) {
    if (std::optional<std::string> name = toUtf8(value)) names.push_back(std::move(*name));
  }
  return names;
}

bool isListedPortName(std::string_view name) {
  const std::optional<std::wstring> wanted = fromUtf8(name);
  if (!wanted || wanted->empty()) return false;
  // A port that SERIALCOMM lists is one whatever SetupAPI would say, so
  // SetupAPI is asked only about the others.
  return contains(serialCommNames(), *wanted) || contains(portsClassNames(), *wanted);
}

}  // namespace serialport
