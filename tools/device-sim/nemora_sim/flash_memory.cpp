/*
 * Models the flash as one byte array that starts out erased to 0xff.
 */
#include "flash_memory.h"

#include <algorithm>

FlashMemory::FlashMemory() : bytes_(kSize, char(0xff)) {}

void FlashMemory::write(int address, QByteArrayView bytes) {
  for (qsizetype i = 0; i < bytes.size(); ++i) {
    const qsizetype at = address + i;
    // Checked per byte: 128 bytes written at 0x1c0 lose the first 64 and store the rest from
    // 0x200.
    if (at >= kBootloaderEnd && at < kSize) bytes_[at] = bytes[i];
  }
}

QByteArray FlashMemory::read(int address, int length) const {
  // Reads past the end return erased bytes, as an unmapped page would.
  QByteArray out(length, char(0xff));
  // Reading 16 bytes at 32760 copies 8 and leaves 8 at 0xff.
  const int from = std::clamp(address, 0, kSize);
  const int to = std::clamp(address + length, 0, kSize);
  for (int at = from; at < to; ++at) out[at - address] = bytes_[at];
  return out;
}
