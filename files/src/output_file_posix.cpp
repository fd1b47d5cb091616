#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QFile>
#include <QRandomGenerator>
#include <cerrno>
#include <cstring>
#include <utility>

#include "file_system_error.h"
#include "output_file.h"

namespace nemora {
namespace {

QString reason(int error) { return QString::fromLocal8Bit(std::strerror(error)); }

[[noreturn]] void fail(const QString& what, const QString& path, const QString& why) {
  throw FileSystemError(QStringLiteral("Cannot %1 \"%2\": %3").arg(what, path, why));
}

[[noreturn]] void fail(const QString& what, const QString& path, int error) {
  fail(what, path, error == ELOOP ? QStringLiteral("it is a symbolic link") : reason(error));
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
  void reset(int fd) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = fd;
  }
  // Closes now, so that a failing close (a delayed write error) is seen.
  int close() { return ::close(std::exchange(fd_, -1)); }
  int release() { return std::exchange(fd_, -1); }

 private:
  int fd_;
};

class KeptDescriptor final : public KeptFile {
 public:
  explicit KeptDescriptor(int fd) : fd_(fd) {}

 private:
  Descriptor fd_;
};

// A file that did not exist before, made beside a target under a random
// name. It is removed again unless it has been put in the target's place.
class NewFile {
 public:
  NewFile(const QString& target, mode_t mode) : target_(target), mode_(mode) {
    const qsizetype slash = target.lastIndexOf(u'/');
    const QString prefix =
        target.left(slash + 1) + u'.' + target.mid(slash + 1) + QStringLiteral(".new-");
    // O_EXCL never opens an entry that is there already, whatever it is.
    for (int attempt = 0; fd_.get() < 0; ++attempt) {
      const quint64 random = QRandomGenerator::system()->generate64();
      path_ = QFile::encodeName(prefix + QString::number(random, 16));
      fd_.reset(
          ::open(path_.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode));
      const int error = errno;
      if (fd_.get() < 0 && (error != EEXIST || attempt == 8)) {
        path_.clear();
        fail(QStringLiteral("write"), target, error);
      }
    }
  }
  NewFile(const NewFile&) = delete;
  NewFile& operator=(const NewFile&) = delete;
  ~NewFile() {
    if (!path_.isEmpty()) ::unlink(path_.constData());
  }

  void write(const char* data, qsizetype size) {
    while (size > 0) {
      const ssize_t n = ::write(fd_.get(), data, static_cast<size_t>(size));
      if (n < 0) {
        if (errno == EINTR) continue;
        fail(QStringLiteral("write"), target_, errno);
      }
      data += n;
      size -= n;
    }
  }

  // rename replaces the entry at the target as it is, without opening it.
  void putInPlace() {
    // The mode is exactly the one asked for, whatever the process's umask.
    if (::fchmod(fd_.get(), mode_) != 0) fail(QStringLiteral("set the mode of"), target_, errno);
    if (fd_.close() != 0) fail(QStringLiteral("write"), target_, errno);
    if (::rename(path_.constData(), QFile::encodeName(target_).constData()) != 0) {
      fail(QStringLiteral("write"), target_, errno);
    }
    path_.clear();
  }

 private:
  QString target_;
  mode_t mode_;
  QByteArray path_;
  Descriptor fd_{-1};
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
                        O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0) {
    if (errno == EEXIST) return;
    fail(QStringLiteral("create"), path, errno);
  }
  Descriptor file(fd);
  if (file.close() != 0) fail(QStringLiteral("create"), path, errno);
}

void writeOutputFile(const QString& path, const char* data, qsizetype size, OutputFileMode mode) {
  NewFile file(path, mode == OutputFileMode::UserExecutable ? 0700 : 0600);
  file.write(data, size);
  file.putInPlace();
}

void removeOutputFile(const QString& path) {
  // unlink never follows a link in the last component and refuses a
  // directory.
  if (::unlink(QFile::encodeName(path).constData()) == 0) return;
  if (errno == ENOENT || errno == ENOTDIR) return;
  fail(QStringLiteral("remove"), path, errno);
}

QByteArray readOwnRegularFile(const QString& path) {
  std::unique_ptr<KeptFile> kept;
  return readOwnRegularFile(path, kept);
}

QByteArray readOwnRegularFile(const QString& path, std::unique_ptr<KeptFile>& kept) {
  // O_NONBLOCK: opening a FIFO or a device must not wait for its other side.
  Descriptor file(::open(QFile::encodeName(path).constData(),
                         O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
  if (file.get() < 0) fail(QStringLiteral("read"), path, errno);
  struct stat info {};
  if (::fstat(file.get(), &info) != 0) fail(QStringLiteral("inspect"), path, errno);
  if (!S_ISREG(info.st_mode)) {
    fail(QStringLiteral("read"), path, QStringLiteral("it is not a regular file"));
  }
  if (info.st_uid != ::geteuid()) {
    fail(QStringLiteral("read"), path, QStringLiteral("it is owned by another user"));
  }
  QByteArray bytes;
  char buffer[65536];
  for (;;) {
    const ssize_t n = ::read(file.get(), buffer, sizeof buffer);
    if (n == 0) {
      kept = std::make_unique<KeptDescriptor>(file.release());
      return bytes;
    }
    if (n < 0) {
      if (errno == EINTR) continue;
      fail(QStringLiteral("read"), path, errno);
    }
    bytes.append(buffer, n);
  }
}

}  // namespace nemora
