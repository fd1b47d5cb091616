// The writes of one run: every device's port gets a flashing job of its own,
// all at the same time, each with the plain payloads that the run decrypted
// once. While a write runs, a watch of its port ends it as connection lost
// when the port leaves the list, as the wizard's write step does. A write
// that succeeds is read back, unless the run was told not to verify: only
// then does it count as written.
#pragma once

#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <optional>

#include "device_event.h"
#include "read_back_bar.h"
#include "staging_record.h"
#include "upload_job.h"
#include "uploader_cause.h"
#include "uploader_layout.h"

namespace nemora {
class FlashingJob;
class PortWatch;
}  // namespace nemora

namespace nemora::flash {

class FlashRun : public QObject {
  Q_OBJECT

 public:
  // How often --watch lists the ports for new ones, and how often each
  // write's watch lists them for its port.
  static constexpr std::chrono::milliseconds kPollInterval{250};

  // firmwarePath is the plain firmware, lent to every write; listPorts lists
  // the ports present now and throws when it cannot. Every event goes to
  // report. verify: each write that succeeds is read back and compared with
  // the firmware.
  FlashRun(UploaderLayout layout, StagingRecord staged, QString firmwarePath,
           std::function<QStringList()> listPorts, RunReport& report, bool verify = true,
           QObject* parent = nullptr);
  // Stops the writes under way, as stop() does.
  ~FlashRun() override;

  // Writes each of ports at once. present is the listing at the start: a
  // port that it lacks is written all the same, but cannot be seen to go.
  void writePorts(const QStringList& ports, const QStringList& present);
  // Writes every port that is not in present but appears later, as soon as
  // it appears; a port again only once it has gone and come back. With a
  // count, it ends once that many devices have been written: a failed
  // write does not count, and no more devices are started than could reach
  // it.
  void watch(const QStringList& present, std::optional<int> count);
  // Stops the writes under way, each of which ends as "interrupted" with
  // why as its reason, once its uploader has been killed and waited for;
  // nothing new starts. Then ended().
  void stop(const QString& why);

  const RunSummary& summary() const { return summary_; }
  // With --count: that many devices have been written.
  bool countReached() const;
  // The last write on some port did not write the device: with the same
  // port for every device, the one still in it is not written.
  bool lastWriteFailedSomewhere() const { return !unwritten_.isEmpty(); }

 signals:
  // No write is under way, and none will start.
  void ended();
  // A write began with none under way, or the last one under way ended.
  void writingChanged(bool writing);

 private:
  struct Write {
    QPointer<FlashingJob> job;
    QPointer<PortWatch> watch;
    std::chrono::steady_clock::time_point started;
    double ratio = 0;
    int percent = 0;
    UploaderCause cause;
    // Since the read-back began: its output goes to readBack.
    bool verifying = false;
    ReadBackBar readBack;
    int verifyPercent = 0;
  };

  void startWrite(const QString& port, bool listed);
  void logged(const QString& port, const FlashingJob* job, const QString& text);
  void progressed(const QString& port, UploadProgress progress);
  // What the done event says of the read-back, for a job that finished.
  Verified verifiedOf(const UploadResult& result) const;
  void finishWrite(const QString& port, DeviceEvent done);
  void poll();
  void startPending();
  // Whether another device may start without the writes under way passing
  // the count.
  bool hasRoom() const;
  void reportStatus();
  void endIfDone();
  void tellWriting();
  void report(DeviceEvent event);
  double secondsOf(const Write& write) const;

  const UploaderLayout layout_;
  const StagingRecord staged_;
  const QString firmwarePath_;
  const std::function<QStringList()> listPorts_;
  RunReport& report_;
  const bool verify_;
  std::map<QString, Write> writes_;
  QTimer poll_;
  QStringList listed_;
  bool watching_ = false;
  std::optional<int> count_;
  // Ports that appeared while the writes under way could reach the count,
  // in the order they appeared.
  QStringList pending_;
  // Ports that came back while their earlier write was still ending.
  QSet<QString> writeAgain_;
  // Ports whose last write did not succeed.
  QSet<QString> unwritten_;
  RunSummary summary_;
  bool stopped_ = false;
  bool endedSent_ = false;
  bool writing_ = false;
};

}  // namespace nemora::flash
