#pragma once

#include <QByteArray>
#include <QElapsedTimer>
#include <QObject>
#include <QTimer>
#include <deque>

// Holds answers back until a serial line at the given speed would have carried the command and
// the answer. Without a speed, answers leave at once.
class WirePacer : public QObject {
  Q_OBJECT
 public:
  explicit WirePacer(int baud, QObject* parent = nullptr);  // baud 0: no pacing

  void send(QByteArray reply, int commandBytes);
  void clear();

 signals:
  void due(const QByteArray& reply);

 private:
  void release();

  qint64 nanosPerByte_;
  QElapsedTimer clock_;
  qint64 lineFreeAt_ = 0;
  std::deque<std::pair<qint64, QByteArray>> queue_;
  QTimer timer_;
};
