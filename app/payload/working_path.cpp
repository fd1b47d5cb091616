/*
 * Turns a name relative to the working directory into a full path once the directories leading to
 * it have passed. Both entry points walk the same list from the outermost inwards and stop at the
 * first directory that throws; one creates what is missing, the other only checks.
 */
#include "working_path.h"

#include <QDir>
#include <QStringList>

#include "file_system_error.h"
#include "private_directory.h"

namespace nemora {
namespace {

// The working directory, then each directory below it that holds name.
QStringList directoriesOnTheWay(const UploaderLayout& layout, const QString& name) {
  QString current = layout.workingDirectory;
  // On POSIX, lstat follows a link when the path ends in "/", so a linked working directory would
  // not be seen as a link.
  current.chop(1);  // the trailing "/"
  QStringList directories{current};
  const QStringList parts = name.split(QLatin1Char('/'), Qt::SkipEmptyParts);
  // The last part is the file itself and is left out: "avrdude/avrdude.enc" adds one directory,
  // "updater.lock" none.
  for (qsizetype i = 0; i + 1 < parts.size(); ++i) {
    current += QLatin1Char('/') + parts.at(i);
    directories.append(current);
  }
  return directories;
}

}  // namespace

QString prepareWorkingPath(const UploaderLayout& layout, const QString& name) {
  const QStringList directories = directoriesOnTheWay(layout, name);
  const QString& temp = layout.tempDirPath;
  if (!temp.isEmpty() && !QDir().mkpath(temp)) {
    throw FileSystemError(QStringLiteral("Cannot create the directory \"%1\"").arg(temp));
  }
  // Parents come first, since mkdir and CreateDirectoryW make one level only.
  for (const QString& directory : directories) makePrivateDirectory(directory);
  return layout.pathOf(name);
}

QString checkWorkingPath(const UploaderLayout& layout, const QString& name) {
  for (const QString& directory : directoriesOnTheWay(layout, name)) {
    checkPrivateDirectory(directory);
  }
  return layout.pathOf(name);
}

}  // namespace nemora
