#include "whole_file.h"

#include <QFile>

#include "file_system_error.h"

namespace nemora {

PayloadBuffer readWholeFile(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) {
    throw FileSystemError(QStringLiteral("Cannot open \"%1\": %2").arg(path, file.errorString()));
  }
  // One buffer of the file's size: the payload is decrypted in place in it,
  // so that the plain text never needs a second copy.
  PayloadBuffer bytes(file.size());
  qsizetype filled = 0;
  while (filled < bytes.size()) {
    const qint64 n = file.read(bytes.data() + filled, bytes.size() - filled);
    if (n < 0) {
      throw FileSystemError(QStringLiteral("Cannot read \"%1\": %2").arg(path, file.errorString()));
    }
    if (n == 0) break;
    filled += n;
  }
  bytes.truncate(filled);
  return bytes;
}

}  // namespace nemora
