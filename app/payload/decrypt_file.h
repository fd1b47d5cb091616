// Decrypts a staged payload into its plain form next to it.
#pragma once

#include <QFuture>
#include <QString>

namespace nemora {

// Both names are relative to the working directory, for example
// "avrdude/avrdude.enc" and "avrdude/avrdude.conf". Completes once the plain
// file is written; fails with the decryptor's error.
QFuture<void> decryptFile(const QString& inputName, const QString& outputName);

}  // namespace nemora
