#include "port_watch.h"

#include <exception>

#include "diagnostics.h"

namespace nemora {

PortWatch::PortWatch(std::function<QStringList()> listPorts, QObject* parent)
    : QObject(parent), listPorts_(std::move(listPorts)) {
  timer_.setInterval(kPollInterval);
  connect(&timer_, &QTimer::timeout, this, &PortWatch::poll);
}

void PortWatch::setPollInterval(std::chrono::milliseconds interval) {
  timer_.setInterval(interval);
}

void PortWatch::watch(const QString& port) {
  port_ = port;
  misses_ = 0;
  timer_.start();
}

void PortWatch::stop() { timer_.stop(); }

void PortWatch::poll() {
  QStringList present;
  // A listing that fails says nothing about the device, and the next one
  // may well succeed.
  try {
    present = listPorts_();
  } catch (const std::exception& error) {
    debugLine(QStringLiteral("The serial ports could not be listed while watching %1: %2")
                  .arg(port_, QString::fromUtf8(error.what())));
    return;
  } catch (...) {
    debugLine(
        QStringLiteral("The serial ports could not be listed while watching %1: unknown error")
            .arg(port_));
    return;
  }
  if (present.contains(port_)) {
    misses_ = 0;
    return;
  }
  if (++misses_ < kMissesForGone) return;
  timer_.stop();
  emit gone(port_);
}

}  // namespace nemora
