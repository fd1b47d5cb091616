#include "library_path.h"

#include <QDir>
#include <QFileInfo>

namespace nemora {

namespace {

#ifdef Q_OS_WIN
const QString defaultFileName = QStringLiteral("serialport.dll");
const QString librarySuffix = QStringLiteral(".dll");
const QString pathSeparators = QStringLiteral("\\/");
#else
// Debian's runtime package has only the versioned name; the unversioned one
// comes with the development package.
const QString defaultFileName = QStringLiteral("libserialport.so.0");
const QString librarySuffix = QStringLiteral(".so");
const QString pathSeparators = QStringLiteral("/");
#endif

QString lastComponent(const QString& path) {
  qsizetype start = 0;
  for (const QChar separator : pathSeparators) {
    start = std::max(start, path.lastIndexOf(separator) + 1);
  }
  return path.mid(start);
}

// A leading dot marks a hidden file's name, not an extension.
bool hasExtension(const QString& path) { return lastComponent(path).lastIndexOf(u'.') > 0; }

}  // namespace

std::optional<QString> builtInLibraryPath() {
#ifdef LIBSERIALPORT_PATH
  return QString::fromUtf8(LIBSERIALPORT_PATH);
#else
  return std::nullopt;
#endif
}

QString resolveLibraryPath(const std::optional<QString>& buildSetting) {
  const QString setting = buildSetting ? *buildSetting : qEnvironmentVariable("LIBSERIALPORT_PATH");
  const QFileInfo info(setting);
  if (!setting.isEmpty() && info.isFile()) {
    // Both loaders search their library folders for a name without a folder,
    // and would load some other file than the one that exists here.
    return lastComponent(setting) == setting ? QDir::toNativeSeparators(info.absoluteFilePath())
                                             : setting;
  }
  if (!setting.isEmpty() && info.isDir()) {
    return setting + QDir::separator() + defaultFileName;
  }
  if (!setting.isEmpty()) {
    return hasExtension(setting) ? setting : setting + librarySuffix;
  }
  return defaultFileName;
}

}  // namespace nemora
