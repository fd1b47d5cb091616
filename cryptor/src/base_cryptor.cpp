/*
 * Turns plain bytes into the padded, encrypted form and back. Both directions share one keystream
 * routine, which starts a new cipher context from the stored key and IV on every call, so a
 * payload must be passed whole and from its first byte. Encryption pads before it applies the
 * keystream; decryption checks the length, applies the keystream and only then can judge the
 * padding.
 */
#include "base_cryptor.h"

#include <QDir>
#include <memory>
#include <stdexcept>
#include <utility>

#include "cryptor_error.h"
#include "libcrypto.h"

namespace nemora {
namespace {

struct CipherContextFree {
  void operator()(EVP_CIPHER_CTX* context) const {
    libcrypto::functions().cipherContextFree(context);
  }
};
using CipherContext = std::unique_ptr<EVP_CIPHER_CTX, CipherContextFree>;

const unsigned char* bytesOf(const QByteArray& array) {
  return reinterpret_cast<const unsigned char*>(array.constData());
}

bool isAbsolutePath(const QString& path) {
  if (path.startsWith(QLatin1Char('/'))) return true;
#ifdef Q_OS_WIN
  if (path.startsWith(QLatin1Char('\\'))) return true;
  if (path.size() >= 2 && path.at(0).isLetter() && path.at(1) == QLatin1Char(':')) return true;
#endif
  return false;
}

}  // namespace

BaseFileCryptor::BaseFileCryptor(QByteArray iv, QByteArray key, QString baseDirectory)
    : iv_(std::move(iv)), key_(std::move(key)), baseDirectory_(std::move(baseDirectory)) {
  if (iv_.size() != kBlockSize) throw std::invalid_argument("The IV must be 16 bytes long");
  if (key_.size() != kKeySize) throw std::invalid_argument("The key must be 32 bytes long");
}

QString BaseFileCryptor::resolvePath(const QString& path) const {
  if (isAbsolutePath(path)) return path;
  return baseDirectory_ + QDir::separator() + path;
}

QByteArray BaseFileCryptor::encryptBytes(const QByteArray& plain) const {
  // The pad is 1 to 16, never 0: 20 bytes gain 12 bytes of value 12, and 32 bytes gain a full
  // block of 16, so the last byte tells how much to remove.
  const int pad = kBlockSize - static_cast<int>(plain.size() % kBlockSize);
  QByteArray data = plain;
  data.append(pad, static_cast<char>(pad));
  applyKeystream(data.data(), data.size());
  return data;
}

void BaseFileCryptor::decryptInPlace(QByteArray& data) const {
  data.truncate(decryptInPlace(data.data(), data.size()));
}

qsizetype BaseFileCryptor::decryptInPlace(char* data, qsizetype size) const {
  if (size == 0) throw CryptorError(QStringLiteral("The encrypted payload is empty."));
  // The format has whole blocks only; a shorter tail means a damaged file,
  // even though counter mode itself could decrypt it.
  if (size % kBlockSize != 0) {
    throw CryptorError(
        QStringLiteral("The encrypted payload is %1 bytes long, not a multiple of 16.").arg(size));
  }
  // This overwrites the caller's buffer, so after a padding error it no longer holds the encrypted
  // input.
  applyKeystream(data, size);
  const int pad = static_cast<unsigned char>(data[size - 1]);
  // The size is at least 16 here, so limiting the pad to 16 keeps size - pad from falling below
  // zero in the loop.
  bool valid = pad >= 1 && pad <= kBlockSize;
  for (qsizetype i = size - pad; valid && i < size; ++i) {
    valid = static_cast<unsigned char>(data[i]) == pad;
  }
  if (!valid) {
    throw CryptorError(QStringLiteral(
        "The decrypted payload has no valid PKCS#7 padding (wrong key or damaged file)."));
  }
  return size - pad;
}

void BaseFileCryptor::applyKeystream(char* data, qsizetype size) const {
  const libcrypto::Functions& crypto = libcrypto::functions();
  CipherContext context(crypto.cipherContextNew());
  if (!context || crypto.encryptInit(context.get(), crypto.aes256Ctr(), nullptr, bytesOf(key_),
                                     bytesOf(iv_)) != 1) {
    throw CryptorError(QStringLiteral("The AES-256-CTR cipher could not be set up."));
  }
  auto* bytes = reinterpret_cast<unsigned char*>(data);
  // EVP lengths are int; in-place operation is allowed when input and output
  // are the same buffer.
  constexpr qsizetype kChunk = qsizetype(1) << 30;
  while (size > 0) {
    // The context carries its counter from call to call, so splitting gives the same bytes as one
    // pass: 1.5 * 2^30 bytes take two calls, of 2^30 and 2^29.
    const int chunk = static_cast<int>(qMin(size, kChunk));
    int written = 0;
    if (crypto.encryptUpdate(context.get(), bytes, &written, bytes, chunk) != 1 ||
        written != chunk) {
      throw CryptorError(QStringLiteral("AES-256-CTR failed."));
    }
    bytes += chunk;
    size -= chunk;
  }
}

}  // namespace nemora
