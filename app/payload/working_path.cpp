#include "working_path.h"

#include <QDir>
#include <QStringList>

#include "cryptor_error.h"
#include "private_directory.h"
#include "process_values.h"

namespace nemora {
namespace {

// The working directory, then each directory below it that holds name.
QStringList directoriesOnTheWay(const QString& name) {
  QString current = workingDirectory();
  current.chop(1);  // the trailing "/"
  QStringList directories{current};
  const QStringList parts = name.split(QLatin1Char('/'), Qt::SkipEmptyParts);
  for (qsizetype i = 0; i + 1 < parts.size(); ++i) {
    current += QLatin1Char('/') + parts.at(i);
    directories.append(current);
  }
  return directories;
}

}  // namespace

QString prepareWorkingPath(const QString& name) {
  const QStringList directories = directoriesOnTheWay(name);
  const QString& temp = *processValues().tempDirPath;
  if (!temp.isEmpty() && !QDir().mkpath(temp)) {
    throw FileSystemError(QStringLiteral("Cannot create the directory \"%1\"").arg(temp));
  }
  for (const QString& directory : directories) makePrivateDirectory(directory);
  return workingDirectory() + name;
}

QString checkWorkingPath(const QString& name) {
  for (const QString& directory : directoriesOnTheWay(name)) checkPrivateDirectory(directory);
  return workingDirectory() + name;
}

}  // namespace nemora
