// OpenSSL's libcrypto, loaded when it is first needed: the updater uses it
// only to decrypt its payloads, and loading it with the application would
// add its loading and relocation to every start-up.
#pragma once

#include <openssl/evp.h>

#include <QString>

#include "dynamic_library.h"

namespace nemora::libcrypto {

// The EVP functions that the cryptor uses.
struct Functions {
  decltype(&EVP_CIPHER_CTX_new) cipherContextNew = nullptr;
  decltype(&EVP_CIPHER_CTX_free) cipherContextFree = nullptr;
  decltype(&EVP_EncryptInit_ex) encryptInit = nullptr;
  decltype(&EVP_EncryptUpdate) encryptUpdate = nullptr;
  decltype(&EVP_aes_256_ctr) aes256Ctr = nullptr;
  decltype(&EVP_Digest) digest = nullptr;
  decltype(&EVP_sha256) sha256 = nullptr;
  decltype(&EVP_sha1) sha1 = nullptr;
};

// A loaded libcrypto; its functions are valid while it lives.
class Library {
 public:
  // Loads the library file (searched for as the system searches for shared
  // libraries) and resolves the functions. Throws CryptorError, naming the
  // file and the reason, when the file or a function cannot be loaded.
  explicit Library(const QString& fileName);

  const Functions& functions() const { return functions_; }

 private:
  DynamicLibrary file_;
  Functions functions_;
};

// The functions of the libcrypto the cryptor was built against, loaded on the
// first call and never unloaded; a failed load is tried again on the next
// call.
const Functions& functions();

}  // namespace nemora::libcrypto
