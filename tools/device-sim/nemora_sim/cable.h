#pragma once

#include <QObject>
#include <QString>
#include <optional>

#include "ports_file.h"

// The USB cable between the PC and the device. Plugged in, the device's port is listed in the
// simulated serial library's state file; pulled out, it is not.
class Cable : public QObject {
  Q_OBJECT
 public:
  explicit Cable(std::optional<PortsFile> portsFile, QObject* parent = nullptr);

  bool plugged() const { return plugged_; }
  void plugIn(const QString& portName);  // throws std::runtime_error
  void unplug();                         // throws std::runtime_error

 signals:
  void changed(bool plugged);

 private:
  std::optional<PortsFile> portsFile_;
  QString listedPort_;
  bool plugged_ = false;
};
