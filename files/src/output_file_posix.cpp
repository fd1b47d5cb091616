#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QFile>
#include <cerrno>
#include <cstring>
#include <utility>

#include "file_system_error.h"
#include "output_file.h"

namespace nemora {
namespace {

QString reason(int error) { return QString::fromLocal8Bit(std::strerror(error)); }

[[noreturn]] void fail(const QString& what, const QString& path, int error) {
  if (error == ELOOP) {
    throw FileSystemError(
        QStringLiteral("Cannot %1 \"%2\": it is a symbolic link").arg(what, path));
  }
  throw FileSystemError(QStringLiteral("Cannot %1 \"%2\": %3").arg(what, path, reason(error)));
}

class Descriptor {
 public:
  explicit Descriptor(int fd) : fd_(fd) {}
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  ~Descriptor() {
    if (fd_ >= 0) ::close(fd_);
  }
  int get() const { return fd_; }
  // Closes now, so that a failing close (a delayed write error) is seen.
  int close() { return ::close(std::exchange(fd_, -1)); }

 private:
  int fd_;
};

}  // namespace

bool outputEntryExists(const QString& path) {
  struct stat info {};
  if (::lstat(QFile::encodeName(path).constData(), &info) == 0) return true;
  if (errno == ENOENT || errno == ENOTDIR) return false;
  fail(QStringLiteral("inspect"), path, errno);
}

void createOutputFile(const QString& path) {
  // O_EXCL never follows a link and leaves an existing entry alone.
  const int fd = ::open(QFile::encodeName(path).constData(),
                        O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
  if (fd < 0) {
    if (errno == EEXIST) return;
    fail(QStringLiteral("create"), path, errno);
  }
  Descriptor file(fd);
  if (file.close() != 0) fail(QStringLiteral("create"), path, errno);
}

void writeOutputFile(const QString& path, const char* data, qsizetype size, OutputFileMode mode) {
  const mode_t createMode = mode == OutputFileMode::UserExecutable ? 0700 : 0666;
  Descriptor file(::open(QFile::encodeName(path).constData(),
                         O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, createMode));
  if (file.get() < 0) fail(QStringLiteral("write"), path, errno);
  if (mode == OutputFileMode::UserExecutable && ::fchmod(file.get(), 0700) != 0) {
    fail(QStringLiteral("set the mode of"), path, errno);
  }
  qsizetype left = size;
  while (left > 0) {
    const ssize_t n = ::write(file.get(), data, static_cast<size_t>(left));
    if (n < 0) {
      if (errno == EINTR) continue;
      fail(QStringLiteral("write"), path, errno);
    }
    data += n;
    left -= n;
  }
  if (file.close() != 0) fail(QStringLiteral("write"), path, errno);
}

}  // namespace nemora
