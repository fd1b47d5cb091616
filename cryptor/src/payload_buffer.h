// The memory that holds a whole payload while it is decrypted in place.
#pragma once

#include <QtGlobal>
#include <memory>

namespace nemora {

class PayloadBuffer {
 public:
  // size bytes of uninitialised memory. Throws std::bad_alloc.
  explicit PayloadBuffer(qsizetype size);

  char* data() { return memory_.get(); }
  const char* data() const { return memory_.get(); }
  qsizetype size() const { return size_; }
  // Forgets the bytes from newSize on; the memory stays.
  void truncate(qsizetype newSize) { size_ = qBound(qsizetype(0), newSize, size_); }

 private:
  struct Release {
    void operator()(char* memory) const;
  };

  std::unique_ptr<char, Release> memory_;
  qsizetype size_;
};

}  // namespace nemora
