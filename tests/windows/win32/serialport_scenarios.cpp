// Calls serialport.dll's eight functions as the updater does, loaded with
// LoadLibraryW from the path given first, and prints what each call gave,
// one line per item (UTF-8). The remaining arguments are steps, run in order:
//   list                 sp_list_ports: "list=CODE", then "port=NAME" for each
//                        port, or "ports=null" when no list came back
//   list:null            sp_list_ports(NULL): "list(null)=CODE"
//   lookup:NAME          sp_get_port_by_name: "lookup NAME=CODE port=PORT",
//                        where PORT is sp_get_port_name of the port, null, or
//                        untouched when the call left the caller's variable as
//                        it was
//   lookup:null          the same with a null name: "lookup(null)=CODE port=..."
//   lookup-into-null:NAME  sp_get_port_by_name(NAME, NULL): "lookup NAME into null=CODE"
//   name:null            sp_get_port_name(NULL): "name(null)=null" or the text
//   free:null            sp_free_port_list(NULL) and sp_free_port(NULL): "free(null)=done"
//   error                sp_last_error_message, then sp_last_error_code:
//                        "error=CODE TEXT" (CR and LF in TEXT written as \r
//                        and \n; TEXT is null when no message came back)
//   deny-reading         makes SERIALCOMM unreadable for everyone: "deny-reading=0"
//                        or the Windows error; the key's own security comes
//                        back with allow-reading or when the program ends
//   deny-reading:PATH    the same for the key PATH below HKEY_LOCAL_MACHINE
//   allow-reading        "allow-reading=0" or the Windows error
//   set:NAME=DATA        writes the string value NAME of SERIALCOMM, where
//                        \uXXXX in DATA stands for that UTF-16 unit (a test can
//                        write an unpaired surrogate): "set=0" or the error
//   create-key           creates SERIALCOMM as Windows keeps it, volatile (its
//                        parent takes no other kind of key, so `reg add`
//                        cannot make it again once it is gone): "create-key=0"
//                        or the error
//   remove-during-walk:NAME  removes the value NAME of SERIALCOMM once, in the
//                        middle of the DLL's next walk over the key's values
//                        (after it has read the first one), as a driver may at
//                        any moment: "remove-during-walk=0", or "=no import"
//                        when the DLL does not import RegEnumValueW
//   change-during-every-walk:NAME  sets the value NAME of SERIALCOMM at the
//                        start of every walk, to COM101 in the first, COM102
//                        in the second and so on: "change-during-every-walk=0"
//                        or "=no import"
//   walks                how many walks the DLL began since one of the two
//                        steps above: "walks=N"
// Exit code 2: the DLL or one of its functions could not be found.
#include <windows.h>

#include <libserialport.h>
#include <sddl.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <type_traits>
#include <vector>

#include "wide_text.h"

namespace {

constexpr wchar_t kSerialCommKey[] = L"HARDWARE\\DEVICEMAP\\SERIALCOMM";

std::string Visible(const char* text) {
  std::string shown;
  for (; *text; ++text) {
    if (*text == '\r') {
      shown += "\\r";
    } else if (*text == '\n') {
      shown += "\\n";
    } else {
      shown += *text;
    }
  }
  return shown;
}

void Print(const std::string& line) {
  std::fwrite(line.data(), 1, line.size(), stdout);
  std::fputc('\n', stdout);
}

struct LibraryFree {
  void operator()(HMODULE module) const { FreeLibrary(module); }
};
using LibraryHandle = std::unique_ptr<std::remove_pointer_t<HMODULE>, LibraryFree>;

struct KeyClose {
  void operator()(HKEY key) const { RegCloseKey(key); }
};
using KeyHandle = std::unique_ptr<std::remove_pointer_t<HKEY>, KeyClose>;

struct LocalMemoryFree {
  void operator()(void* memory) const { LocalFree(memory); }
};
using SecurityDescriptor = std::unique_ptr<void, LocalMemoryFree>;

struct SerialPortLibrary {
  decltype(&::sp_list_ports) listPorts = nullptr;
  decltype(&::sp_get_port_name) getPortName = nullptr;
  decltype(&::sp_free_port_list) freePortList = nullptr;
  decltype(&::sp_get_port_by_name) getPortByName = nullptr;
  decltype(&::sp_free_port) freePort = nullptr;
  decltype(&::sp_last_error_code) lastErrorCode = nullptr;
  decltype(&::sp_last_error_message) lastErrorMessage = nullptr;
  decltype(&::sp_free_error_message) freeErrorMessage = nullptr;
};

template <typename Function>
bool Resolve(HMODULE module, const char* name, Function& function) {
  function = reinterpret_cast<Function>(reinterpret_cast<void*>(GetProcAddress(module, name)));
  if (!function) std::fprintf(stderr, "serialport.dll has no %s\n", name);
  return function != nullptr;
}

std::optional<SerialPortLibrary> Functions(HMODULE module) {
  SerialPortLibrary library;
  const bool all = Resolve(module, "sp_list_ports", library.listPorts) &&
                   Resolve(module, "sp_get_port_name", library.getPortName) &&
                   Resolve(module, "sp_free_port_list", library.freePortList) &&
                   Resolve(module, "sp_get_port_by_name", library.getPortByName) &&
                   Resolve(module, "sp_free_port", library.freePort) &&
                   Resolve(module, "sp_last_error_code", library.lastErrorCode) &&
                   Resolve(module, "sp_last_error_message", library.lastErrorMessage) &&
                   Resolve(module, "sp_free_error_message", library.freeErrorMessage);
  if (!all) return std::nullopt;
  return library;
}

// A key's own security while a step has made it unreadable; put back by
// allow-reading, or when the program ends.
class ReadingDenial {
 public:
  ReadingDenial() = default;
  ReadingDenial(const ReadingDenial&) = delete;
  ReadingDenial& operator=(const ReadingDenial&) = delete;
  ~ReadingDenial() { allow(); }

  LSTATUS deny(const std::wstring& path) {
    if (!ownSecurity.empty()) return ERROR_BUSY;
    deniedPath = path;
    KeyHandle key;
    LSTATUS status = open(key);
    if (status != ERROR_SUCCESS) return status;
    DWORD size = 0;
    RegGetKeySecurity(key.get(), DACL_SECURITY_INFORMATION, nullptr, &size);
    std::vector<BYTE> own(size);
    status = RegGetKeySecurity(key.get(), DACL_SECURITY_INFORMATION, own.data(), &size);
    if (status != ERROR_SUCCESS) return status;
    // Reading the key's values is refused to everyone; all else stays
    // allowed, so that its security can be put back.
    PSECURITY_DESCRIPTOR denying = nullptr;
    if (!ConvertStringSecurityDescriptorToSecurityDescriptorW(L"D:(D;;0x0001;;;WD)(A;;KA;;;WD)",
                                                              SDDL_REVISION_1, &denying, nullptr)) {
      return static_cast<LSTATUS>(GetLastError());
    }
    const SecurityDescriptor denyingOwner(denying);
    status = RegSetKeySecurity(key.get(), DACL_SECURITY_INFORMATION, denying);
    if (status == ERROR_SUCCESS) ownSecurity = std::move(own);
    return status;
  }

  LSTATUS allow() {
    if (ownSecurity.empty()) return ERROR_SUCCESS;
    KeyHandle key;
    LSTATUS status = open(key);
    if (status == ERROR_SUCCESS) {
      status = RegSetKeySecurity(key.get(), DACL_SECURITY_INFORMATION, ownSecurity.data());
    }
    if (status == ERROR_SUCCESS) ownSecurity.clear();
    return status;
  }

 private:
  LSTATUS open(KeyHandle& key) const {
    HKEY opened = nullptr;
    const LSTATUS status =
        RegOpenKeyExW(HKEY_LOCAL_MACHINE, deniedPath.c_str(), 0, READ_CONTROL | WRITE_DAC, &opened);
    key.reset(opened);
    return status;
  }

  std::wstring deniedPath;
  std::vector<BYTE> ownSecurity;
};

LSTATUS WriteValue(const std::wstring& name, const std::wstring& data) {
  HKEY opened = nullptr;
  LSTATUS status = RegCreateKeyExW(HKEY_LOCAL_MACHINE, kSerialCommKey, 0, nullptr, 0, KEY_SET_VALUE,
                                   nullptr, &opened, nullptr);
  const KeyHandle key(opened);
  if (status != ERROR_SUCCESS) return status;
  return RegSetValueExW(key.get(), name.c_str(), 0, REG_SZ,
                        reinterpret_cast<const BYTE*>(data.c_str()),
                        static_cast<DWORD>((data.size() + 1) * sizeof(wchar_t)));
}

LSTATUS SetValue(const std::wstring& assignment) {
  const std::size_t equals = assignment.find(L'=');
  if (equals == std::wstring::npos) return ERROR_INVALID_PARAMETER;
  return WriteValue(assignment.substr(0, equals), Unescape(assignment.substr(equals + 1)));
}

LSTATUS RemoveValue(const std::wstring& name) {
  HKEY opened = nullptr;
  LSTATUS status = RegOpenKeyExW(HKEY_LOCAL_MACHINE, kSerialCommKey, 0, KEY_SET_VALUE, &opened);
  const KeyHandle key(opened);
  if (status != ERROR_SUCCESS) return status;
  return RegDeleteValueW(key.get(), name.c_str());
}

// Points the module's import of function from dll at replacement, and gives
// back what it pointed at. False when the module does not import it by name.
template <typename Function>
bool RedirectImport(HMODULE module, const char* dll, const char* function, Function replacement,
                    Function& original) {
  BYTE* const base = reinterpret_cast<BYTE*>(module);
  const auto* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(base);
  const auto* headers = reinterpret_cast<const IMAGE_NT_HEADERS*>(base + dos->e_lfanew);
  const IMAGE_DATA_DIRECTORY& imports =
      headers->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
  if (imports.VirtualAddress == 0) return false;
  for (auto* library =
           reinterpret_cast<const IMAGE_IMPORT_DESCRIPTOR*>(base + imports.VirtualAddress);
       library->Name; ++library) {
    if (lstrcmpiA(reinterpret_cast<const char*>(base + library->Name), dll) != 0) continue;
    const auto* names =
        reinterpret_cast<const IMAGE_THUNK_DATA*>(base + library->OriginalFirstThunk);
    auto* slots = reinterpret_cast<IMAGE_THUNK_DATA*>(base + library->FirstThunk);
    for (; names->u1.AddressOfData; ++names, ++slots) {
      if (IMAGE_SNAP_BY_ORDINAL(names->u1.Ordinal)) continue;
      const auto* byName =
          reinterpret_cast<const IMAGE_IMPORT_BY_NAME*>(base + names->u1.AddressOfData);
      if (std::strcmp(reinterpret_cast<const char*>(byName->Name), function) != 0) continue;
      DWORD protection = 0;
      if (!VirtualProtect(&slots->u1.Function, sizeof(slots->u1.Function), PAGE_READWRITE,
                          &protection)) {
        return false;
      }
      original = reinterpret_cast<Function>(slots->u1.Function);
      slots->u1.Function = reinterpret_cast<ULONG_PTR>(replacement);
      VirtualProtect(&slots->u1.Function, sizeof(slots->u1.Function), protection, &protection);
      return true;
    }
  }
  return false;
}

// What the DLL's walks over SERIALCOMM meet: a change of the key while the
// walk is under way, which no outside program could time. The DLL's
// RegEnumValueW calls come here first; a walk begins with index 0. The
// program's one interference, since the redirected import cannot carry any
// state of its own.
struct WalkInterference {
  enum class Kind { None, RemoveOnce, ChangeEveryWalk };
  Kind kind = Kind::None;
  std::wstring value;
  int walks = 0;
  decltype(&::RegEnumValueW) enumerate = nullptr;
};
WalkInterference interference;

LSTATUS WINAPI InterferingEnumValue(HKEY key, DWORD index, LPWSTR name, LPDWORD nameLength,
                                    LPDWORD reserved, LPDWORD type, LPBYTE data,
                                    LPDWORD dataBytes) {
  if (index == 0) {
    ++interference.walks;
    if (interference.kind == WalkInterference::Kind::ChangeEveryWalk) {
      WriteValue(interference.value, L"COM" + std::to_wstring(100 + interference.walks));
    }
  } else if (index == 1 && interference.kind == WalkInterference::Kind::RemoveOnce) {
    RemoveValue(interference.value);
    interference.kind = WalkInterference::Kind::None;
  }
  return interference.enumerate(key, index, name, nameLength, reserved, type, data, dataBytes);
}

std::string Interfere(HMODULE module, WalkInterference::Kind kind, const std::wstring& value) {
  if (!interference.enumerate && !RedirectImport(module, "advapi32.dll", "RegEnumValueW",
                                                 &InterferingEnumValue, interference.enumerate)) {
    return "no import";
  }
  interference.kind = kind;
  interference.value = value;
  interference.walks = 0;
  return "0";
}

LSTATUS CreateKey() {
  HKEY opened = nullptr;
  const LSTATUS status =
      RegCreateKeyExW(HKEY_LOCAL_MACHINE, kSerialCommKey, 0, nullptr, REG_OPTION_VOLATILE,
                      KEY_QUERY_VALUE, nullptr, &opened, nullptr);
  const KeyHandle key(opened);
  return status;
}

class Scenarios {
 public:
  Scenarios(HMODULE dll, const SerialPortLibrary& library) : dll(dll), sp(library) {}

  void run(const std::wstring& step) {
    if (step == L"list") {
      list();
    } else if (step == L"list:null") {
      Print("list(null)=" + std::to_string(sp.listPorts(nullptr)));
    } else if (step == L"lookup:null") {
      lookup(nullptr, "lookup(null)");
    } else if (step.starts_with(L"lookup:")) {
      const std::string name = Utf8(step.substr(7));
      lookup(name.c_str(), "lookup " + name);
    } else if (step.starts_with(L"lookup-into-null:")) {
      const std::string name = Utf8(step.substr(17));
      Print("lookup " + name +
            " into null=" + std::to_string(sp.getPortByName(name.c_str(), nullptr)));
    } else if (step == L"name:null") {
      const char* name = sp.getPortName(nullptr);
      Print(std::string("name(null)=") + (name ? name : "null"));
    } else if (step == L"free:null") {
      sp.freePortList(nullptr);
      sp.freePort(nullptr);
      Print("free(null)=done");
    } else if (step == L"error") {
      error();
    } else if (step == L"deny-reading") {
      Print("deny-reading=" + std::to_string(denial.deny(kSerialCommKey)));
    } else if (step.starts_with(L"deny-reading:")) {
      Print("deny-reading=" + std::to_string(denial.deny(step.substr(13))));
    } else if (step.starts_with(L"remove-during-walk:")) {
      Print("remove-during-walk=" +
            Interfere(dll, WalkInterference::Kind::RemoveOnce, step.substr(19)));
    } else if (step.starts_with(L"change-during-every-walk:")) {
      Print("change-during-every-walk=" +
            Interfere(dll, WalkInterference::Kind::ChangeEveryWalk, step.substr(25)));
    } else if (step == L"walks") {
      Print("walks=" + std::to_string(interference.walks));
    } else if (step == L"allow-reading") {
      Print("allow-reading=" + std::to_string(denial.allow()));
    } else if (step == L"create-key") {
      Print("create-key=" + std::to_string(CreateKey()));
    } else if (step.starts_with(L"set:")) {
      Print("set=" + std::to_string(SetValue(step.substr(4))));
    } else {
      Print("unknown step " + Utf8(step));
    }
  }

 private:
  void list() {
    sp_port** ports = reinterpret_cast<sp_port**>(&untouched);
    const sp_return result = sp.listPorts(&ports);
    Print("list=" + std::to_string(result));
    if (ports == reinterpret_cast<sp_port**>(&untouched)) {
      Print("ports=untouched");
      return;
    }
    if (!ports) {
      Print("ports=null");
      return;
    }
    const std::unique_ptr<sp_port*, decltype(sp.freePortList)> owner(ports, sp.freePortList);
    for (sp_port** entry = ports; *entry; ++entry) {
      const char* name = sp.getPortName(*entry);
      Print(std::string("port=") + (name ? name : "null"));
    }
  }

  void lookup(const char* name, const std::string& label) {
    sp_port* port = reinterpret_cast<sp_port*>(&untouched);
    const sp_return result = sp.getPortByName(name, &port);
    std::string shown;
    if (port == reinterpret_cast<sp_port*>(&untouched)) {
      shown = "untouched";
    } else if (!port) {
      shown = "null";
    } else {
      const std::unique_ptr<sp_port, decltype(sp.freePort)> owner(port, sp.freePort);
      const char* portName = sp.getPortName(port);
      shown = portName ? portName : "null";
    }
    Print(label + "=" + std::to_string(result) + " port=" + shown);
  }

  void error() {
    // The message first, as the updater asks for it.
    char* message = sp.lastErrorMessage();
    const std::unique_ptr<char, decltype(sp.freeErrorMessage)> owner(message, sp.freeErrorMessage);
    const int code = sp.lastErrorCode();
    Print("error=" + std::to_string(code) + " " +
          (message ? Visible(message) : std::string("null")));
  }

  HMODULE dll;
  const SerialPortLibrary& sp;
  ReadingDenial denial;
  // Where the out-variables point before a call, to see whether it set them.
  int untouched = 0;
};

}  // namespace

int wmain(int argc, wchar_t** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: serialport_scenarios DLL STEP...\n");
    return 64;
  }
  const LibraryHandle module(LoadLibraryW(argv[1]));
  if (!module) {
    std::fprintf(stderr, "cannot load %s: error %lu\n", Utf8(argv[1]).c_str(), GetLastError());
    return 2;
  }
  const std::optional<SerialPortLibrary> library = Functions(module.get());
  if (!library) return 2;
  Scenarios scenarios(module.get(), *library);
  for (int index = 2; index < argc; ++index) scenarios.run(argv[index]);
  std::fflush(stdout);
  return 0;
}
