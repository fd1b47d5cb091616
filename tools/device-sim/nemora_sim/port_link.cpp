#include "port_link.h"

#include <QFile>
#include <stdexcept>

PortLink::PortLink(QString linkPath, const QString& target) : linkPath_(std::move(linkPath)) {
  QFile::remove(linkPath_);  // a link left behind by an earlier run that was killed
  if (!QFile::link(target, linkPath_))
    throw std::runtime_error("cannot create the port link " + linkPath_.toStdString());
}

PortLink::~PortLink() { QFile::remove(linkPath_); }
