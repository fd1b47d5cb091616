#include "planted_entry.h"

// Neither FIFOs nor foreign owners can be planted in the user's own
// temporary directory on Windows.

namespace planted {

bool makeFifo(const QString&) { return false; }

bool handToAnotherUser(const QString&) { return false; }

}  // namespace planted
