#include <grp.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <algorithm>

#include "port_open_failure.h"
#include "serial_access.h"
#include "serial_access_posix.h"

namespace nemora {

QStringList serialDeviceNodes(const QString& folder) {
  const QDir dir(folder);
  QStringList nodes;
  for (const QString& pattern : {QStringLiteral("ttyACM*"), QStringLiteral("ttyUSB*")}) {
    for (const QString& name : dir.entryList({pattern}, QDir::System | QDir::Files, QDir::Name)) {
      nodes.append(dir.filePath(name));
    }
  }
  return nodes;
}

std::optional<gid_t> serialDeviceGroup(const QStringList& nodes) {
  for (const QString& node : nodes) {
    struct stat info {};
    if (::stat(QFile::encodeName(node).constData(), &info) == 0) return info.st_gid;
  }
  if (const struct group* dialout = ::getgrnam("dialout")) return dialout->gr_gid;
  return std::nullopt;
}

std::optional<QString> groupName(gid_t group) {
  const struct group* entry = ::getgrgid(group);
  if (!entry || !entry->gr_name || !*entry->gr_name) return std::nullopt;
  return QString::fromLocal8Bit(entry->gr_name);
}

ProcessCredentials processCredentials() {
  ProcessCredentials credentials{::geteuid(), {::getegid()}};
  const int count = ::getgroups(0, nullptr);
  if (count > 0) {
    std::vector<gid_t> supplementary(static_cast<size_t>(count));
    const int read = ::getgroups(count, supplementary.data());
    if (read > 0) {
      credentials.groups.insert(credentials.groups.end(), supplementary.begin(),
                                supplementary.begin() + read);
    }
  }
  return credentials;
}

bool lacksGroup(const ProcessCredentials& credentials, std::optional<gid_t> group) {
  if (credentials.user == 0 || !group) return false;
  return std::find(credentials.groups.begin(), credentials.groups.end(), *group) ==
         credentials.groups.end();
}

// The process's own groups, not the user database's: after joining the group
// the user must log in again before a program holds it, and until then the
// hint rightly stays. A group without a name cannot be joined by name, so
// it goes untold.
std::optional<QString> missingSerialPortGroup() {
  const std::optional<gid_t> group = serialDeviceGroup(serialDeviceNodes(QStringLiteral("/dev")));
  if (!lacksGroup(processCredentials(), group)) return std::nullopt;
  return groupName(*group);
}

// avrdude ends its port-open line with the system's text for the error,
// which is English whatever the user's language: avrdude never sets a locale.
bool logShowsSerialPortAccessDenied(const QString& log) {
  return logShowsPortOpenFailure(log, {QStringLiteral("Permission denied")});
}

// EBUSY: the port is open in a program that asked for it alone (TIOCEXCL,
// as serial monitors do), or its driver admits one user at a time.
bool logShowsSerialPortBusy(const QString& log) {
  return logShowsPortOpenFailure(log, {QStringLiteral("Device or resource busy")});
}

}  // namespace nemora
