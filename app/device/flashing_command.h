// How the uploader is called: its names, its working directories and its
// fixed command line.
#pragma once

#include <QString>
#include <QStringList>

namespace nemora {

struct UploaderStart {
  QString program;
  QString workingDirectory;
};

// The staged uploader is tried under its Windows name "avrdude.exe" first,
// then as "avrdude", the plain executable of other platforms; both lie in the
// uploader's directory, which is also their working directory.
UploaderStart firstUploaderStart(const QString& tempDirPath);
UploaderStart fallbackUploaderStart(const QString& tempDirPath);

// The nine arguments, in the order the uploader expects them.
QStringList uploaderArguments(const QString& devicePort, const QString& firmwareFileName);

// The plain form of a payload: every ".enc" in its name becomes plainSuffix.
QString plainPayloadName(const QString& encryptedName, const QString& plainSuffix);

}  // namespace nemora
