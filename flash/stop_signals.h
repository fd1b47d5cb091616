// Ctrl-C and the system's request to end (SIGINT, SIGTERM and SIGHUP on
// POSIX systems; Ctrl-C, Ctrl-Break and the console's close on Windows)
// reach the event loop as a signal of this object, so that the run stops
// its writes, removes its plain files and reports before it ends.
#pragma once

#include <QObject>
#include <QString>

namespace nemora::flash {

class StopSignals : public QObject {
  Q_OBJECT

 public:
  // Takes over the requests for the rest of the process; one object at a
  // time. Needs the application object.
  StopSignals();
  ~StopSignals() override;

  StopSignals(const StopSignals&) = delete;
  StopSignals& operator=(const StopSignals&) = delete;

  // The name of the first request that came, such as "SIGINT"; empty while
  // none has.
  const QString& requested() const { return requested_; }

  // The run has ended and its files are gone: on Windows, a console that is
  // being closed may now end the process.
  void runEnded();

  // A request by its name, on the event loop's thread; only the first one
  // counts.
  void arrived(const QString& name);

 signals:
  void stopRequested(const QString& name);

 private:
  QString requested_;
};

}  // namespace nemora::flash
