// A file that lines are appended to, such as a record that grows over many
// runs. Each line reaches the file in one write on a descriptor opened for
// appending, so that lines never mix, and a reader that follows the file
// never sees half of one.
#pragma once

#include <QByteArray>
#include <QString>
#include <memory>

namespace nemora {

class AppendFile {
 public:
  // Opens path for appending, creating it (readable by others, as records
  // are) when it is missing. Throws FileSystemError.
  explicit AppendFile(const QString& path);
  ~AppendFile();

  AppendFile(const AppendFile&) = delete;
  AppendFile& operator=(const AppendFile&) = delete;

  // Whether the file held nothing when it was opened.
  bool wasEmpty() const { return wasEmpty_; }
  // Appends bytes whole with one write. Throws FileSystemError when the
  // system takes less than all of it, or nothing.
  void append(const QByteArray& bytes);

  const QString& path() const { return path_; }

 private:
  struct Handle;

  QString path_;
  std::unique_ptr<Handle> handle_;
  bool wasEmpty_ = false;
};

}  // namespace nemora
