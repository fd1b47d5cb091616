#pragma once

#include <QByteArrayList>
#include <QString>

// The state file of the simulated serial library: each non-empty line that does not start with
// "!" names a port that is present; "!" lines are directives for that library and are kept as
// they are. The file is replaced atomically so that a reader never sees half of it.
class PortsFile {
 public:
  explicit PortsFile(QString path);

  const QString& path() const { return path_; }
  void addPort(const QString& port) const;     // throws std::runtime_error
  void removePort(const QString& port) const;  // throws std::runtime_error

 private:
  // Lines are raw bytes: other writers' port names need not be UTF-8.
  QByteArrayList readLines() const;
  void writeLines(const QByteArrayList& lines) const;

  QString path_;
};
