#include "libcrypto.h"

#include <QLibrary>

#include "cryptor_error.h"

namespace nemora::libcrypto {
namespace {

template <typename Function>
void resolve(QLibrary& library, const char* name, Function& function) {
  function = reinterpret_cast<Function>(library.resolve(name));
  if (!function) {
    throw CryptorError(QStringLiteral("OpenSSL's %1 has no function %2: %3")
                           .arg(library.fileName(), QString::fromLatin1(name),
                                library.errorString()));
  }
}

}  // namespace

Functions load(const QString& fileName) {
  // Never unloaded: the functions stay in use for the rest of the process.
  QLibrary library(fileName);
  if (!library.load()) {
    throw CryptorError(
        QStringLiteral("OpenSSL's %1 could not be loaded: %2").arg(fileName, library.errorString()));
  }
  Functions functions;
  resolve(library, "EVP_CIPHER_CTX_new", functions.cipherContextNew);
  resolve(library, "EVP_CIPHER_CTX_free", functions.cipherContextFree);
  resolve(library, "EVP_EncryptInit_ex", functions.encryptInit);
  resolve(library, "EVP_EncryptUpdate", functions.encryptUpdate);
  resolve(library, "EVP_aes_256_ctr", functions.aes256Ctr);
  resolve(library, "EVP_Digest", functions.digest);
  resolve(library, "EVP_sha256", functions.sha256);
  resolve(library, "EVP_sha1", functions.sha1);
  return functions;
}

const Functions& functions() {
  static const Functions loaded = load(QStringLiteral(NEMORA_LIBCRYPTO));
  return loaded;
}

}  // namespace nemora::libcrypto
