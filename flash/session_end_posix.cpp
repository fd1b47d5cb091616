#include "session_end.h"

namespace nemora::flash {

// SIGHUP and SIGTERM come at the session's end, and StopSignals takes them.
struct SessionEnd::Window {};

SessionEnd::SessionEnd(std::function<void()>) {}

SessionEnd::~SessionEnd() = default;

void SessionEnd::setWriting(bool) {}

}  // namespace nemora::flash
