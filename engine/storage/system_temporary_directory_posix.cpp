#include <sys/stat.h>
#include <unistd.h>

#include <QFile>

#include "system_temporary_directory.h"

namespace tessel::internal {
namespace {

// A directory of the user's own that nobody else can enter.
bool isPrivateDirectory(const QString& path) {
  struct stat info {};
  return ::lstat(QFile::encodeName(path).constData(), &info) == 0 && S_ISDIR(info.st_mode) &&
         info.st_uid == ::geteuid() && (info.st_mode & (S_IRWXG | S_IRWXO)) == 0;
}

}  // namespace

// /tmp is shared by every user of the machine, and anything that another
// user leaves there under an application's name is in its way. The user's
// runtime directory is private to them; a TMPDIR that the user has chosen
// still comes first.
QString systemTemporaryDirectory() {
  const QString chosen = qEnvironmentVariable("TMPDIR");
  if (!chosen.isEmpty()) return chosen;
  // A relative runtime directory is to be ignored, as its definition says.
  const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
  if (runtime.startsWith(u'/') && isPrivateDirectory(runtime)) return runtime;
  return QStringLiteral("/tmp");
}

}  // namespace tessel::internal
