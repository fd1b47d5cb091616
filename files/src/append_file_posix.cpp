/*
 * Appends to a file through one POSIX descriptor that stays open as long as the AppendFile. The
 * constructor opens the file and notes whether it was empty; failed system calls become a
 * FileSystemError with the system's reason.
 */
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QFile>
#include <cerrno>
#include <cstring>

#include "append_file.h"
#include "file_system_error.h"

namespace nemora {

namespace {

[[noreturn]] void fail(const QString& what, const QString& path, int error) {
  // One arg() call fills all three places in a single pass, so a "%1" within the path stays as it
  // is.
  throw FileSystemError(QStringLiteral("Cannot %1 \"%2\": %3")
                            .arg(what, path, QString::fromLocal8Bit(std::strerror(error))));
}

}  // namespace

struct AppendFile::Handle {
  explicit Handle(int descriptor) : fd(descriptor) {}
  ~Handle() { ::close(fd); }
  const int fd;
};

AppendFile::AppendFile(const QString& path) : path_(path) {
  const int fd = ::open(QFile::encodeName(path).constData(),
                        O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC | O_NOCTTY, 0644);
  if (fd < 0) fail(QStringLiteral("open"), path, errno);
  // Owned from here on, so the descriptor is closed when fstat fails and the constructor throws.
  handle_ = std::make_unique<Handle>(fd);
  struct stat info {};
  if (::fstat(fd, &info) != 0) fail(QStringLiteral("inspect"), path, errno);
  wasEmpty_ = info.st_size == 0;
}

AppendFile::~AppendFile() = default;

void AppendFile::append(const QByteArray& bytes) {
  ssize_t written;
  // A signal that comes before anything is written leaves nothing to mix.
  do {
    written = ::write(handle_->fd, bytes.constData(), static_cast<size_t>(bytes.size()));
  } while (written < 0 && errno == EINTR);
  if (written < 0) fail(QStringLiteral("append to"), path_, errno);
  // The rest is not written in a second call, since another writer's line could land in between.
  // The bytes already written stay in the file.
  if (written != bytes.size()) {
    throw FileSystemError(QStringLiteral("Cannot append to \"%1\": only %2 of %3 bytes written")
                              .arg(path_)
                              .arg(written)
                              .arg(bytes.size()));
  }
}

}  // namespace nemora
