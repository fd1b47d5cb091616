#pragma once

#include <QObject>
#include <QSocketNotifier>
#include <memory>

#include "unique_fd.h"

// Turns the control signals of the simulator into Qt signals on the event loop:
// SIGTERM/SIGINT end it, SIGUSR1 plugs the cable in, SIGUSR2 pulls it out.
class SignalBridge : public QObject {
  Q_OBJECT
 public:
  explicit SignalBridge(QObject* parent = nullptr);  // one per process; throws on failure
  ~SignalBridge() override;

 signals:
  void terminateRequested();
  void plugRequested();
  void unplugRequested();

 private:
  void drain();

  UniqueFd readEnd_;
  UniqueFd writeEnd_;
  std::unique_ptr<QSocketNotifier> notifier_;
};
