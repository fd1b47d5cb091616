/*
 * Parses Intel HEX records into a flash image and compares a device's flash with it.
 * savedFlashHoldsFirmware reads the saved image and passes it to flashHoldsFirmware, which looks
 * for the parsed bytes at their lowest address.
 */
#include "intel_hex.h"

#include <QDir>
#include <QFile>
#include <QMap>

namespace test_support {

QByteArray flashImageFromHex(const QString& path, quint32* start) {
  QFile hex(path);
  if (!hex.open(QIODevice::ReadOnly)) return {};
  quint32 base = 0, lowest = UINT32_MAX;
  // Keeps the bytes sorted by address whatever the order of the records; a repeated address takes
  // the later byte.
  QMap<quint32, char> bytes;
  for (const QByteArray& line : hex.readAll().split('\n')) {
    const QByteArray record = QByteArray::fromHex(line.trimmed().mid(1));
    if (record.size() < 5) continue;
    const auto byte = [&record](int i) { return static_cast<unsigned char>(record[i]); };
    const int count = byte(0);
    const quint32 offset = (byte(1) << 8) | byte(2);
    if (byte(3) == 0x04) {  // extended linear address
      // Address bytes 00 01 give base 0x10000, so a following data record at offset 0x0200 fills
      // 0x10200 onwards.
      base = ((byte(4) << 8) | byte(5)) << 16;
    } else if (byte(3) == 0x00) {  // data
      for (int i = 0; i < count; ++i) bytes[base + offset + i] = record[4 + i];
      lowest = qMin(lowest, base + offset);
    }
  }
  QByteArray image;
  for (auto it = bytes.cbegin(); it != bytes.cend(); ++it) image.append(it.value());
  *start = lowest;
  return image;
}

bool flashHoldsFirmware(const QByteArray& flash, const QString& hexPath) {
  quint32 start = 0;
  const QByteArray firmware = flashImageFromHex(hexPath, &start);
  // A flash that is too short yields fewer bytes from mid() and so compares unequal.
  return start == 0x200 && !firmware.isEmpty() && flash.mid(start, firmware.size()) == firmware;
}

bool savedFlashHoldsFirmware(const QString& stateFolder, const QString& hexPath) {
  QFile flash(QDir(stateFolder).filePath(QStringLiteral("flash.bin")));
  return flash.open(QIODevice::ReadOnly) && flashHoldsFirmware(flash.readAll(), hexPath);
}

}  // namespace test_support
