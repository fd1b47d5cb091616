#include "decrypt_file.h"

#include "diagnostics.h"
#include "file_cryptor.h"
#include "process_values.h"
#include "settled_future.h"
#include "working_path.h"

namespace nemora {

QFuture<void> decryptFile(const QString& inputName, const QString& outputName) {
  debugLine(QStringLiteral("Decrypt file ") + inputName);
  QFuture<QString> written;
  try {
    // The plain output lands next to the staged uploader: write it only into
    // directories that are ours.
    const QString output = checkWorkingPath(outputName);
    const QString input = workingDirectory() + inputName;
    const QByteArray key = FileCryptor::makeKey();
    const QByteArray iv = FileCryptor::makeIV();
    const FileCryptor cryptor(iv, key, QStringLiteral("example"));
    written = cryptor.decrypt(input, output);
  } catch (...) {
    return failedFuture<void>(std::current_exception());
  }
  return written.then([inputName](QString) {
    debugLine(QStringLiteral("Decrypt file ") + inputName + QStringLiteral(". Done."));
  });
}

}  // namespace nemora
