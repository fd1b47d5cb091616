#pragma once

#include <QByteArray>
#include <QByteArrayView>

// The ATmega3208's application flash as the bootloader sees it. Addresses are byte offsets
// from the start of flash.
class FlashMemory {
 public:
  static constexpr int kSize = 32 * 1024;
  static constexpr int kPageSize = 128;
  static constexpr int kBootloaderEnd = 0x200;

  FlashMemory();

  // Bytes that fall into the bootloader section are dropped without complaint: the NVM
  // controller ignores writes to the boot section issued from boot code, so Optiboot
  // acknowledges them and nothing changes.
  void write(int address, QByteArrayView bytes);
  QByteArray read(int address, int length) const;
  const QByteArray& image() const { return bytes_; }

 private:
  QByteArray bytes_;
};
