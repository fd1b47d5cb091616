#include "decrypt_file.h"

#include "diagnostics.h"
#include "file_cryptor.h"
#include "settled_future.h"
#include "working_path.h"

namespace nemora {

QFuture<QString> decryptFile(const UploaderLayout& layout, const QString& inputName,
                             const QString& outputName) {
  debugLine(QStringLiteral("Decrypt file ") + inputName);
  QFuture<QString> written;
  try {
    // The plain output lands next to the staged uploader: write it only into
    // directories that are ours.
    const QString output = checkWorkingPath(layout, outputName);
    const QString input = layout.pathOf(inputName);
    const QByteArray key = FileCryptor::makeKey();
    const QByteArray iv = FileCryptor::makeIV();
    // Both paths are absolute, so the base directory never comes into play.
    const FileCryptor cryptor(iv, key, QStringLiteral("example"));
    written = cryptor.decrypt(input, output);
  } catch (...) {
    return failedFuture<QString>(std::current_exception());
  }
  return written.then([inputName](const QString& path) {
    debugLine(QStringLiteral("Decrypt file ") + inputName + QStringLiteral(". Done."));
    return path;
  });
}

}  // namespace nemora
