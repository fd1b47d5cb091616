/*
 * Binds the OpenSSL functions at run time and keeps them in one table shared by the whole process.
 * Failures of the library loader are rethrown as CryptorError, so callers of the cryptor meet a
 * single error type whether loading, lookup or decryption fails.
 */
#include "libcrypto.h"

#include <filesystem>

#include "cryptor_error.h"

namespace nemora::libcrypto {
namespace {

DynamicLibrary open(const QString& fileName) {
  try {
    return DynamicLibrary(std::filesystem::path(fileName.toStdU16String()));
  } catch (const LibraryError& error) {
    throw CryptorError(QStringLiteral("OpenSSL's %1 could not be loaded: %2")
                           .arg(fileName, QString::fromUtf8(error.what())));
  }
}

template <typename Function>
void resolve(const DynamicLibrary& library, const QString& fileName, const char* name,
             Function& function) {
  try {
    // The cast takes its type from the table member, so the compiler cannot notice a name paired
    // with the wrong member.
    function = reinterpret_cast<Function>(library.function(name));
  } catch (const LibraryError& error) {
    throw CryptorError(
        QStringLiteral("OpenSSL's %1 has no function %2: %3")
            .arg(fileName, QString::fromLatin1(name), QString::fromUtf8(error.what())));
  }
}

}  // namespace

// If a lookup throws, the already constructed file_ is destroyed, which unloads the library again.
Library::Library(const QString& fileName) : file_(open(fileName)) {
  resolve(file_, fileName, "EVP_CIPHER_CTX_new", functions_.cipherContextNew);
  resolve(file_, fileName, "EVP_CIPHER_CTX_free", functions_.cipherContextFree);
  resolve(file_, fileName, "EVP_EncryptInit_ex", functions_.encryptInit);
  resolve(file_, fileName, "EVP_EncryptUpdate", functions_.encryptUpdate);
  resolve(file_, fileName, "EVP_aes_256_ctr", functions_.aes256Ctr);
  resolve(file_, fileName, "EVP_Digest", functions_.digest);
  resolve(file_, fileName, "EVP_sha256", functions_.sha256);
  resolve(file_, fileName, "EVP_sha1", functions_.sha1);
}

const Functions& functions() {
  // Never destroyed: the functions stay in use until the process ends.
  static const Library* const loaded = new Library(QStringLiteral(NEMORA_LIBCRYPTO));
  return loaded->functions();
}

}  // namespace nemora::libcrypto
