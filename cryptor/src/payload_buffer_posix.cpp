#include <sys/mman.h>

#include <cstdlib>
#include <new>

#include "payload_buffer.h"

// A payload of several MiB is read in one go. Touching that much fresh
// memory page by page costs more than the decryption itself, so large
// buffers are aligned for, and hinted towards, huge pages.

namespace nemora {
namespace {

constexpr std::size_t kHugePage = std::size_t(2) << 20;

}  // namespace

PayloadBuffer::PayloadBuffer(qsizetype size) : size_(size) {
  const auto bytes = static_cast<std::size_t>(qMax(size, qsizetype(1)));
  void* memory = nullptr;
  if (bytes >= kHugePage) {
    if (::posix_memalign(&memory, kHugePage, bytes) != 0) throw std::bad_alloc();
#ifdef MADV_HUGEPAGE
    // Only a hint: without huge pages the buffer works the same, slower.
    ::madvise(memory, bytes, MADV_HUGEPAGE);
#endif
  } else {
    memory = std::malloc(bytes);
    if (!memory) throw std::bad_alloc();
  }
  memory_.reset(static_cast<char*>(memory));
}

void PayloadBuffer::Release::operator()(char* memory) const { std::free(memory); }

}  // namespace nemora
