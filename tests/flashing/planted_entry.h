// What another program, or another user, can leave in the working directory
// after staging. Each returns false where the system or the test's rights
// do not allow it.
#pragma once

#include <QString>

namespace planted {

bool makeFifo(const QString& path);
// Gives the file to a user other than the one that runs the test.
bool handToAnotherUser(const QString& path);

}  // namespace planted
