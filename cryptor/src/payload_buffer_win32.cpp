#include <cstdlib>
#include <new>

#include "payload_buffer.h"

// Large pages need a privilege on Windows that ordinary users do not hold,
// so the plain heap serves.

namespace nemora {

PayloadBuffer::PayloadBuffer(qsizetype size) : size_(size) {
  void* memory = std::malloc(static_cast<std::size_t>(qMax(size, qsizetype(1))));
  if (!memory) throw std::bad_alloc();
  memory_.reset(static_cast<char*>(memory));
}

void PayloadBuffer::Release::operator()(char* memory) const { std::free(memory); }

}  // namespace nemora
