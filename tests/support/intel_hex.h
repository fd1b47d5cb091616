// Reads an Intel HEX file, as the tests compare a device's flash with it.
#pragma once

#include <QByteArray>
#include <QString>

namespace test_support {

// The data bytes of the HEX file at path, in address order from the lowest
// address on (gaps closed up), and that lowest address in *start. Empty when
// the file cannot be read.
QByteArray flashImageFromHex(const QString& path, quint32* start);

}  // namespace test_support
