// Decrypts a staged payload into its plain form next to it.
#pragma once

#include <QFuture>
#include <QString>

#include "uploader_layout.h"

namespace nemora {

// Both names are relative to the layout's working directory, for example
// "avrdude/avrdude.enc" and "avrdude/avrdude.conf". Completes with the plain
// file's full path once it is written; fails with the decryptor's error.
QFuture<QString> decryptFile(const UploaderLayout& layout, const QString& inputName,
                             const QString& outputName);

}  // namespace nemora
