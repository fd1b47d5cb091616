#pragma once

#include <QByteArrayList>
#include <QString>

// The state file of the simulated serial library: each non-empty line that does not start with
// "!" names a port that is present; "!" lines are directives for that library and are kept as
// they are. The file is replaced atomically so that a reader never sees half of it. Several
// simulators share one file: each change reads, changes and replaces it while holding an
// exclusive flock on a lock file beside it (the file itself is replaced, so it cannot carry the
// lock), so that no simulator's change is lost to another's at the same moment.
class PortsFile {
 public:
  explicit PortsFile(QString path);

  const QString& path() const { return path_; }
  void addPort(const QString& port) const;     // throws std::runtime_error
  void removePort(const QString& port) const;  // throws std::runtime_error

 private:
  // Holds the lock while it changes the lines.
  template <typename Change>
  void change(Change&& changeLines) const;
  // Lines are raw bytes: other writers' port names need not be UTF-8.
  QByteArrayList readLines() const;
  void writeLines(const QByteArrayList& lines) const;

  QString path_;
};
