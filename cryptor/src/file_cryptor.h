// Decrypts .enc payload files with the key and IV of the build's settings.
#pragma once

#include <QByteArray>
#include <QFuture>
#include <QString>

#include "base_cryptor.h"

namespace nemora {

class FileCryptor : public BaseFileCryptor {
 public:
  using BaseFileCryptor::BaseFileCryptor;

  // The key and the IV made from the build's payload settings. They are
  // derived on every call and never kept.
  static QByteArray makeKey();
  static QByteArray makeIV();

  // SHA-256 of passPhrase followed by keySuffix: the AES-256 key.
  static QByteArray deriveKey(const QByteArray& passPhrase, const QByteArray& keySuffix);
  // The first 16 bytes of SHA-1 of ivPrefix followed by passPhrase.
  static QByteArray deriveIV(const QByteArray& ivPrefix, const QByteArray& passPhrase);

  // Decrypts the .enc file at inputPath into outputPath and completes with
  // the output's path. The output is created empty when missing, also when
  // the decryption then fails; an existing output keeps its content unless
  // the decryption succeeds, and is then replaced by a new private file (see
  // output_file.h). Fails with CryptorError ("Input file not found." for a
  // missing input) or FileSystemError.
  QFuture<QString> decrypt(const QString& inputPath, const QString& outputPath) const;
};

}  // namespace nemora
