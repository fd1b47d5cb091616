#pragma once

#include <QString>

// A stable name for the pseudo-terminal, whose own name changes from run to run. The link is
// removed again when the port goes away.
class PortLink {
 public:
  PortLink(QString linkPath, const QString& target);  // throws std::runtime_error
  PortLink(const PortLink&) = delete;
  PortLink& operator=(const PortLink&) = delete;
  ~PortLink();

 private:
  QString linkPath_;
};
