#include "flashing_command.h"

namespace nemora {

namespace {

// Windows keeps the backslashes of the original working directory; other
// platforms cannot start anything from a backslash-separated directory.
#ifdef Q_OS_WIN
constexpr QChar kNativeSeparator = u'\\';
#else
constexpr QChar kNativeSeparator = u'/';
#endif

QString uploaderDirectory(const QString& tempDirPath, QChar separator) {
  return tempDirPath + separator + QStringLiteral("Nemora01FirmwareUpdater") + separator +
         QStringLiteral("avrdude") + separator;
}

}  // namespace

// Only the staged copy may run: a bare name would be looked up on PATH (and on
// Windows also beside the updater and in its current directory), where any
// other program could take its place. So both names are taken inside the
// uploader's own directory.
UploaderStart firstUploaderStart(const QString& tempDirPath) {
  const QString directory = uploaderDirectory(tempDirPath, kNativeSeparator);
  return {directory + QStringLiteral("avrdude.exe"), directory};
}

UploaderStart fallbackUploaderStart(const QString& tempDirPath) {
  const QString directory = uploaderDirectory(tempDirPath, u'/');
  return {directory + QStringLiteral("avrdude"), directory};
}

QStringList uploaderArguments(const QString& devicePort, const QString& firmwareFileName) {
  return {
      QStringLiteral("-Cavrdude.conf"),
      QStringLiteral("-v"),
      QStringLiteral("-V"),
      QStringLiteral("-patmega3208"),
      QStringLiteral("-carduino"),
      QStringLiteral("-P") + devicePort,
      QStringLiteral("-b115200"),
      QStringLiteral("-D"),
      QStringLiteral("-Uflash:w:%1:i")
          .arg(plainPayloadName(firmwareFileName, QStringLiteral(".hex"))),
  };
}

QString plainPayloadName(const QString& encryptedName, const QString& plainSuffix) {
  return QString(encryptedName).replace(QStringLiteral(".enc"), plainSuffix);
}

}  // namespace nemora
