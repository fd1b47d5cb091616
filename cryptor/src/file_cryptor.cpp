/*
 * Derives the key and IV by hashing joined strings and decrypts a file through memory. The input
 * is read whole, decrypted in its own buffer and written out only once the base class has accepted
 * its length and padding.
 */
#include "file_cryptor.h"

#include <QFileInfo>

#include "cryptor_error.h"
#include "libcrypto.h"
#include "output_file.h"
#include "payload_keys.h"
#include "settled_future.h"
#include "whole_file.h"

namespace nemora {
namespace {

QByteArray digest(const EVP_MD* algorithm, const QByteArray& data) {
  unsigned char value[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  if (libcrypto::functions().digest(data.constData(), static_cast<size_t>(data.size()), value,
                                    &length, algorithm, nullptr) != 1) {
    throw CryptorError(QStringLiteral("The payload key could not be derived."));
  }
  return QByteArray(reinterpret_cast<const char*>(value), static_cast<qsizetype>(length));
}

}  // namespace

QByteArray FileCryptor::deriveKey(const QByteArray& passPhrase, const QByteArray& keySuffix) {
  // SHA-256 yields 32 bytes, exactly the key size that the base constructor demands.
  return digest(libcrypto::functions().sha256(), passPhrase + keySuffix);
}

QByteArray FileCryptor::deriveIV(const QByteArray& ivPrefix, const QByteArray& passPhrase) {
  // SHA-1 yields 20 bytes; the last 4 are dropped to fit the 16-byte counter block.
  return digest(libcrypto::functions().sha1(), ivPrefix + passPhrase).left(kBlockSize);
}

QByteArray FileCryptor::makeKey() {
  return deriveKey(QByteArray(payload_keys::passPhrase), QByteArray(payload_keys::keySuffix));
}

QByteArray FileCryptor::makeIV() {
  return deriveIV(QByteArray(payload_keys::ivPrefix), QByteArray(payload_keys::passPhrase));
}

QFuture<QString> FileCryptor::decrypt(const QString& inputPath, const QString& outputPath) const {
  return settledFuture<QString>([&] {
    const QString input = resolvePath(inputPath);
    const QString output = resolvePath(outputPath);
    // Both paths are looked up before anything is created: if they name the same missing file,
    // creating the output first would make the input seem to exist.
    const bool outputExists = outputEntryExists(output);
    const bool inputExists = QFileInfo::exists(input);
    if (!outputExists) createOutputFile(output);
    if (!inputExists) throw CryptorError(QStringLiteral("Input file not found."));
    PayloadBuffer data = readWholeFile(input);
    // Every check happens here, before the output is opened.
    data.truncate(decryptInPlace(data.data(), data.size()));
    writeOutputFile(output, data.data(), data.size());
    return output;
  });
}

}  // namespace nemora
