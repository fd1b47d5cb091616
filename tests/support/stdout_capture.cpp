/*
 * Swaps the descriptor of the standard output for a temporary file and keeps a duplicate of the
 * old one. While savedDescriptor_ is not negative, text() reads the file; afterwards it returns
 * what finish() stored. lines() and debugLines() build on text(), so they work in both states.
 */
#include "stdout_capture.h"

#include <cstdio>
#include <stdexcept>
#include <utility>

namespace test_support {

namespace {

// Closes the descriptor it holds, unless it was released.
class Descriptor {
 public:
  explicit Descriptor(int descriptor) : descriptor_(descriptor) {}
  ~Descriptor() {
    if (descriptor_ >= 0) closeDescriptor(descriptor_);
  }
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;

  int get() const { return descriptor_; }
  int release() { return std::exchange(descriptor_, -1); }

 private:
  int descriptor_;
};

}  // namespace

StdoutCapture::StdoutCapture() {
  if (!file_.open()) {
    throw std::runtime_error("cannot create the file that captures the standard output");
  }
  std::fflush(stdout);
  // A descriptor of its own, so that reading the file does not move the
  // position the output is written at.
  const Descriptor target(openForWriting(file_.fileName()));
  Descriptor saved(duplicateStandardOutput());
  // A constructor that throws gets no destructor call, so the Descriptor objects close whatever
  // was opened.
  if (target.get() < 0 || saved.get() < 0 || !pointStandardOutputAt(target.get())) {
    throw std::runtime_error("cannot redirect the standard output");
  }
  savedDescriptor_ = saved.release();
}

StdoutCapture::~StdoutCapture() { finish(); }

StdoutCapture& StdoutCapture::finish() {
  if (savedDescriptor_ < 0) return *this;
  std::fflush(stdout);
  // Setting the member to -1 marks the capture as ended; the local object closes the duplicate on
  // return.
  const Descriptor saved(std::exchange(savedDescriptor_, -1));
  pointStandardOutputAt(saved.get());
  file_.seek(0);
  captured_ = QString::fromUtf8(file_.readAll());
  const QByteArray bytes = captured_.toUtf8();
  // The real output is back in place by now, otherwise this copy would land in the file again.
  std::fwrite(bytes.constData(), 1, static_cast<size_t>(bytes.size()), stdout);
  std::fflush(stdout);
  return *this;
}

QString StdoutCapture::text() {
  if (savedDescriptor_ < 0) return captured_;
  std::fflush(stdout);
  file_.seek(0);
  return QString::fromUtf8(file_.readAll());
}

QStringList StdoutCapture::lines() {
  QString all = text();
  // Only the last line end goes, so blank lines survive: "a\n\nb\n" gives "a", "" and "b".
  if (all.endsWith(u'\n')) all.chop(1);
  return all.isEmpty() ? QStringList() : all.split(u'\n');
}

QStringList StdoutCapture::debugLines() {
  const QString prefix = QStringLiteral("DEBUG: ");
  QStringList found;
  for (const QString& line : lines()) {
    if (line.startsWith(prefix)) found << line.mid(prefix.size());
  }
  return found;
}

}  // namespace test_support
