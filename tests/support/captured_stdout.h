// Captures what the process writes to standard output while it lives.
#pragma once

#include <unistd.h>
#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QTemporaryFile>
#include <cstdio>

class CapturedStdout {
 public:
  CapturedStdout() {
    // The file has a name and a handle only once it is open.
    file_.open();
    // Text buffered earlier must still reach the real output, not the file.
    std::fflush(stdout);
    saved_ = ::dup(STDOUT_FILENO);
    ::dup2(file_.handle(), STDOUT_FILENO);
  }
  ~CapturedStdout() { restore(); }
  CapturedStdout(const CapturedStdout&) = delete;
  CapturedStdout& operator=(const CapturedStdout&) = delete;

  // Everything written so far, as UTF-8 text.
  QString text() {
    std::fflush(stdout);
    // A second file object has its own position, so reading does not move the one that output is
    // written at.
    QFile reader(file_.fileName());
    reader.open(QIODevice::ReadOnly);
    return QString::fromUtf8(reader.readAll());
  }

  QStringList lines() { return text().split(u'\n', Qt::SkipEmptyParts); }

 private:
  void restore() {
    // Makes a repeated call harmless.
    if (saved_ < 0) return;
    std::fflush(stdout);
    ::dup2(saved_, STDOUT_FILENO);
    ::close(saved_);
    saved_ = -1;
  }

  QTemporaryFile file_;
  int saved_ = -1;
};
