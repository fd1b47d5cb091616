// The end of the user's session (a sign-out, a restart or a shutdown) while
// a run writes. Windows tells it only to programs with a top-level window;
// a console's handler hears of it only in a service. Elsewhere the
// termination signals tell it (see stop_signals.h).
#pragma once

#include <functional>
#include <memory>

namespace nemora::flash {

class SessionEnd {
 public:
  // ends runs on the event loop's thread, inside the system's notice that
  // the session ends, at most once: once it returns, the process may be
  // ended at any moment. Needs the application object.
  explicit SessionEnd(std::function<void()> ends);
  ~SessionEnd();

  SessionEnd(const SessionEnd&) = delete;
  SessionEnd& operator=(const SessionEnd&) = delete;

  // While writes are under way, the session's end is held back with the
  // reason that the system shows, unless the end cannot wait.
  void setWriting(bool writing);

 private:
  struct Window;
  std::unique_ptr<Window> window_;
};

}  // namespace nemora::flash
