#include <sys/stat.h>
#include <unistd.h>

#include <QFile>

#include "planted_entry.h"

namespace planted {

bool makeFifo(const QString& path) {
  return ::mkfifo(QFile::encodeName(path).constData(), 0700) == 0;
}

// Only root may give a file away.
bool handToAnotherUser(const QString& path) {
  return ::chown(QFile::encodeName(path).constData(), 4321, 4321) == 0;
}

}  // namespace planted
