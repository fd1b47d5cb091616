#include "port_memory.h"

#include <cstring>

namespace serialport {

namespace {

struct PortListDelete {
  void operator()(sp_port** list) const { deletePortList(list); }
};

}  // namespace

sp_port** newPortList(const std::vector<std::string>& names) {
  // Value-initialised, so that every slot not yet filled is the list's end
  // and a list given up half-way frees only what it holds.
  std::unique_ptr<sp_port*[], PortListDelete> list(new sp_port*[names.size() + 1]());
  for (size_t index = 0; index < names.size(); ++index) {
    list[index] = new sp_port{names[index]};
  }
  return list.release();
}

void deletePortList(sp_port** list) {
  if (!list) return;
  for (sp_port** entry = list; *entry; ++entry) delete *entry;
  delete[] list;
}

char* newText(const std::string& text) {
  char* copy = new char[text.size() + 1];
  std::memcpy(copy, text.c_str(), text.size() + 1);
  return copy;
}

void deleteText(char* text) { delete[] text; }

}  // namespace serialport
