// Watches one serial port while something depends on it: the ports are
// listed at an interval, and the watch tells once when the port is no longer
// among them. A USB device that is pulled out or switched off leaves the
// list at once, while a program that has the port open (avrdude) may not
// notice at all. A port counts as gone only when two listings in a row miss
// it: a listing taken while the system changes its list (other devices are
// plugged in or out during a write, as on a service desk) can skip a port
// that stays, and one such listing must not end a good write.
#pragma once

#include <QObject>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <chrono>
#include <functional>

namespace nemora {

class PortWatch : public QObject {
  Q_OBJECT

 public:
  static constexpr std::chrono::milliseconds kPollInterval = std::chrono::milliseconds(500);

  // listPorts lists the ports present now and throws when it cannot.
  explicit PortWatch(std::function<QStringList()> listPorts, QObject* parent = nullptr);

  void setPollInterval(std::chrono::milliseconds interval);

  // How many listings in a row must miss the port.
  static constexpr int kMissesForGone = 2;

  // Starts watching port, in place of any port watched before; the first
  // listing comes one interval from now.
  void watch(const QString& port);
  void stop();
  bool isWatching() const { return timer_.isActive(); }

 signals:
  // The port was missing from two listings in a row; the watch has stopped.
  void gone(const QString& port);

 private:
  void poll();

  std::function<QStringList()> listPorts_;
  QString port_;
  // Listings in a row that missed the port; one that fails is no listing
  // and changes nothing.
  int misses_ = 0;
  QTimer timer_;
};

}  // namespace nemora
