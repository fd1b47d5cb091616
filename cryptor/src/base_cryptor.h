// The .enc payload format: AES-256 in counter mode over PKCS#7-padded data,
// with no header, no stored IV and no authentication tag.
#pragma once

#include <QByteArray>
#include <QString>

namespace nemora {

class BaseFileCryptor {
 public:
  static constexpr int kBlockSize = 16;
  static constexpr int kKeySize = 32;

  // iv is the initial counter block (16 bytes), key the AES-256 key (32
  // bytes). baseDirectory is where relative paths are resolved; the
  // updater passes only absolute paths, so it never comes into play there.
  // Throws std::invalid_argument on a wrong size.
  BaseFileCryptor(QByteArray iv, QByteArray key, QString baseDirectory);
  virtual ~BaseFileCryptor() = default;

  const QByteArray& iv() const { return iv_; }
  const QByteArray& key() const { return key_; }
  const QString& baseDirectory() const { return baseDirectory_; }

  // An absolute path (leading separator, or on Windows a drive or share) as
  // it is; a relative one below baseDirectory.
  QString resolvePath(const QString& path) const;

  // The .enc form of plain: padded to whole blocks, then encrypted.
  QByteArray encryptBytes(const QByteArray& plain) const;

  // Turns the .enc bytes in data into the plain bytes, in place. Throws
  // CryptorError for an empty input, a length that is not a whole number of
  // blocks, or a last block without valid padding.
  void decryptInPlace(QByteArray& data) const;
  // The same on size bytes at data; returns the length of the plain text.
  qsizetype decryptInPlace(char* data, qsizetype size) const;

 private:
  // Counter mode is its own inverse: XORs the keystream into data.
  void applyKeystream(char* data, qsizetype size) const;

  QByteArray iv_;
  QByteArray key_;
  QString baseDirectory_;
};

}  // namespace nemora
