#include <windows.h>

#include <cstdlib>

#include "uploader_stand_in_stream.h"

namespace stand_in {

void writeErrorChunk(std::string_view chunk) {
  const HANDLE stream = GetStdHandle(STD_ERROR_HANDLE);
  while (!chunk.empty()) {
    DWORD written = 0;
    if (!WriteFile(stream, chunk.data(), static_cast<DWORD>(chunk.size()), &written, nullptr)) {
      std::exit(120);
    }
    chunk.remove_prefix(written);
  }
}

void waitUntilErrorStreamRead() {
  // On a pipe this returns once the reader has read everything.
  FlushFileBuffers(GetStdHandle(STD_ERROR_HANDLE));
}

}  // namespace stand_in
