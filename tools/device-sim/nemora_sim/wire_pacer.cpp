/*
 * Stamps replies with the time the line would finish carrying them, and a single-shot timer
 * releases them in order.
 */
#include "wire_pacer.h"

#include <algorithm>

namespace {
// Start bit, eight data bits, stop bit.
constexpr qint64 kBitsPerByte = 10;
}  // namespace

WirePacer::WirePacer(int baud, QObject* parent)
    : QObject(parent), nanosPerByte_(baud > 0 ? kBitsPerByte * 1'000'000'000 / baud : 0) {
  clock_.start();
  timer_.setSingleShot(true);
  timer_.setTimerType(Qt::PreciseTimer);
  connect(&timer_, &QTimer::timeout, this, &WirePacer::release);
}

void WirePacer::send(QByteArray reply, int commandBytes) {
  if (nanosPerByte_ == 0) {
    emit due(reply);
    return;
  }
  // Exchanges never overlap: at 9600 baud, 2 command and 8 reply bytes hold the line about 10.4
  // ms, and the next starts after that.
  const qint64 start = std::max(clock_.nsecsElapsed(), lineFreeAt_);
  lineFreeAt_ = start + (commandBytes + reply.size()) * nanosPerByte_;
  queue_.emplace_back(lineFreeAt_, std::move(reply));
  if (!timer_.isActive()) release();
}

void WirePacer::clear() {
  // lineFreeAt_ stays, so the next reply still waits out the dropped ones.
  queue_.clear();
  timer_.stop();
}

void WirePacer::release() {
  const qint64 now = clock_.nsecsElapsed();
  while (!queue_.empty() && queue_.front().first <= now) {
    const QByteArray reply = std::move(queue_.front().second);
    queue_.pop_front();
    emit due(reply);
  }
  if (!queue_.empty()) {
    const qint64 waitNanos = queue_.front().first - now;
    // Rounded up, since a wait cut to 0 ms would wake release() repeatedly before the deadline.
    timer_.start(int((waitNanos + 999'999) / 1'000'000));
  }
}
