/*
 * Adds and removes port names in a text file that several processes may edit. Both operations hand
 * a small edit function to change(), which takes the lock, reads the lines, applies the edit and
 * writes them back. Failures at any of these steps are thrown as std::runtime_error.
 */
#include "ports_file.h"

#include <fcntl.h>
#include <sys/file.h>

#include <QFile>
#include <QSaveFile>
#include <QStringList>
#include <cerrno>
#include <cstring>
#include <stdexcept>

#include "unique_fd.h"

namespace {

bool isDirective(const QByteArray& line) { return line.startsWith('!'); }

}  // namespace

PortsFile::PortsFile(QString path) : path_(std::move(path)) {}

template <typename Change>
void PortsFile::change(Change&& changeLines) const {
  const QString lockPath = path_ + QStringLiteral(".lock");
  // The descriptor lives until change() returns or throws, so the lock covers the read as well as
  // the write. O_CLOEXEC keeps a child program from inheriting the descriptor and holding the lock
  // longer.
  const UniqueFd lock(::open(QFile::encodeName(lockPath).constData(),
                             O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600));
  if (!lock) {
    throw std::runtime_error("cannot open the lock of the ports file " + lockPath.toStdString() +
                             ": " + std::strerror(errno));
  }
  int locked;
  // LOCK_EX waits for another holder; a signal that interrupts the wait is no failure, so it is
  // retried.
  do {
    locked = ::flock(lock.get(), LOCK_EX);
  } while (locked != 0 && errno == EINTR);
  if (locked != 0) {
    throw std::runtime_error("cannot lock the ports file " + lockPath.toStdString() + ": " +
                             std::strerror(errno));
  }
  QByteArrayList lines = readLines();
  changeLines(lines);
  writeLines(lines);
  // Closing the lock file lets go of the lock.
}

void PortsFile::addPort(const QString& port) const {
  const QByteArray name = port.toUtf8();
  change([&](QByteArrayList& lines) {
    if (!lines.contains(name)) lines.append(name);
  });
}

void PortsFile::removePort(const QString& port) const {
  const QByteArray name = port.toUtf8();
  change([&](QByteArrayList& lines) {
    // Duplicates of the name all go. A name starting with "!" removes nothing, which protects the
    // directives.
    lines.removeIf([&](const QByteArray& line) { return !isDirective(line) && line == name; });
  });
}

QByteArrayList PortsFile::readLines() const {
  QFile file(path_);
  if (!file.exists()) return {};
  if (!file.open(QIODevice::ReadOnly))
    throw std::runtime_error("cannot read the ports file " + path_.toStdString() + ": " +
                             file.errorString().toStdString());
  QByteArrayList lines = file.readAll().split('\n');
  // Splitting "COM5\n" yields "COM5" and an empty tail. writeLines() ends each line with a
  // newline, so keeping the tail would add a blank line at every rewrite.
  if (!lines.isEmpty() && lines.back().isEmpty()) lines.removeLast();
  return lines;
}

void PortsFile::writeLines(const QByteArrayList& lines) const {
  QSaveFile file(path_);
  QByteArray text;
  for (const QByteArray& line : lines) text += line + '\n';
  if (!file.open(QIODevice::WriteOnly) || file.write(text) != text.size() || !file.commit())
    throw std::runtime_error("cannot write the ports file " + path_.toStdString() + ": " +
                             file.errorString().toStdString());
}
