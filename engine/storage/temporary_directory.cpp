#include <QDir>
#include <QFuture>
#include <exception>
#include <stdexcept>

#include "system_temporary_directory.h"
#include "tessel/storage.h"

namespace tessel {

QString resolveTemporaryDirectory(const QString& systemPath) {
  QString path = systemPath;
  // A trailing separator is dropped, except where it is the root itself.
  while (path.size() > 1 && (path.endsWith(u'/') || path.endsWith(u'\\')) &&
         !(path.size() == 3 && path[1] == u':')) {
    path.chop(1);
  }
  if (path.isEmpty() || !QDir::isAbsolutePath(path) || !QDir().mkpath(path)) {
    throw std::runtime_error("Unable to get temporary directory");
  }
  return path;
}

// Answered at once: the answer needs only the environment and a directory
// made when missing. An application that awaits it goes on before the event
// loop starts, while the toolkit's own start-up work runs beside it.
QFuture<QString> temporaryDirectory() {
  try {
    return QtFuture::makeReadyFuture(resolveTemporaryDirectory(internal::systemTemporaryDirectory()));
  } catch (...) {
    return QtFuture::makeExceptionalFuture<QString>(std::current_exception());
  }
}

}  // namespace tessel
