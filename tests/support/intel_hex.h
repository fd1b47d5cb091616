// Reads an Intel HEX file, as the tests compare a device's flash with it.
#pragma once

#include <QByteArray>
#include <QString>

namespace test_support {

// The data bytes of the HEX file at path, in address order from the lowest
// address on (gaps closed up), and that lowest address in *start. Empty when
// the file cannot be read.
QByteArray flashImageFromHex(const QString& path, quint32* start);

// Whether flash, a device's flash image, holds the firmware of the HEX file
// at hexPath from where the bootloader starts it (0x200).
bool flashHoldsFirmware(const QByteArray& flash, const QString& hexPath);

// The same for the flash image that the simulated device saves as flash.bin
// in its state folder; false when there is none.
bool savedFlashHoldsFirmware(const QString& stateFolder, const QString& hexPath);

}  // namespace test_support
