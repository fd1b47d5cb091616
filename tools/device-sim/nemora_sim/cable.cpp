/*
 * Keeps the plugged state, the optional ports file and the changed signal in step; repeating the
 * current state does nothing.
 */
#include "cable.h"

Cable::Cable(std::optional<PortsFile> portsFile, QObject* parent)
    : QObject(parent), portsFile_(std::move(portsFile)) {}

void Cable::plugIn(const QString& portName) {
  if (plugged_) return;
  // If this throws, the cable stays unplugged and no signal goes out.
  if (portsFile_) portsFile_->addPort(portName);
  listedPort_ = portName;
  plugged_ = true;
  emit changed(true);
}

void Cable::unplug() {
  if (!plugged_) return;
  if (portsFile_) portsFile_->removePort(listedPort_);
  plugged_ = false;
  emit changed(false);
}
