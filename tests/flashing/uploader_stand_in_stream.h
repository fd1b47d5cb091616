// The stand-in uploader's error stream, written chunk by chunk.
#pragma once

#include <string_view>

namespace stand_in {

// Writes the chunk to the error stream in one piece.
void writeErrorChunk(std::string_view chunk);

// Returns once the reader has taken everything written so far, so that the
// next chunk arrives on its own, as the real uploader's progress marks do.
void waitUntilErrorStreamRead();

}  // namespace stand_in
