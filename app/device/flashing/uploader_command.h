// The uploader's fixed command line.
#pragma once

#include <QString>
#include <QStringList>

namespace nemora {

// The nine arguments, in the order the uploader expects them. hexFileName is
// the decrypted firmware's file name without a folder: the uploader runs in
// the folder that holds it.
QStringList uploaderArguments(const QString& devicePort, const QString& hexFileName);

// The read-back after the write: the same uploader, port and file, without
// "-V", and comparing the flash with the file instead of writing it.
QStringList verifyArguments(const QString& devicePort, const QString& hexFileName);

}  // namespace nemora
