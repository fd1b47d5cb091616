// The POSIX side of serial_access.h, in parts that tests can feed with their
// own device nodes and users.
#pragma once

#include <sys/types.h>

#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

namespace nemora {

// The nodes of USB serial devices in folder (ttyACM*, then ttyUSB*), by name.
QStringList serialDeviceNodes(const QString& folder);

// The group that the first readable node belongs to. Without a node (the
// device is not plugged in yet, as at the preparation step), the group
// "dialout", which udev gives serial devices on Debian and its kin; none when
// that group does not exist either.
std::optional<gid_t> serialDeviceGroup(const QStringList& nodes);

// The group's name; none when the system has no name for it.
std::optional<QString> groupName(gid_t group);

// Who the process runs as: its effective user and every group it holds.
struct ProcessCredentials {
  uid_t user = 0;
  std::vector<gid_t> groups;
};
ProcessCredentials processCredentials();

// Whether a process with these credentials lacks the group. Root needs no
// group, and a group that cannot be told is not held against the user.
bool lacksGroup(const ProcessCredentials& credentials, std::optional<gid_t> group);

}  // namespace nemora
