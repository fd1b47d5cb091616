#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include "unique_fd.h"

// The master side of a pseudo-terminal; the uploader opens the slave as its serial port.
// Closing the master hangs the slave up, which is how the device leaves the bus.
class PtyPort {
 public:
  enum class ReadState { Data, NothingYet, PeerClosed };
  struct ReadResult {
    ReadState state;
    QByteArray bytes;
  };

  PtyPort();  // throws std::runtime_error

  int fd() const { return master_.get(); }
  const QString& slavePath() const { return slavePath_; }
  ReadResult read();
  // Returns how many bytes the port took; the rest must be offered again later.
  qsizetype write(QByteArrayView bytes);
  bool peerOpen() const;

 private:
  UniqueFd master_;
  QString slavePath_;
};
