#include "flash_run.h"

#include <exception>

#include "diagnostics.h"
#include "flashing_job.h"
#include "plain_payloads.h"
#include "port_detection.h"
#include "port_watch.h"
#include "upload_outcome.h"
#include "write_progress.h"

namespace nemora::flash {

namespace {

QString errorText(std::exception_ptr error) {
  try {
    if (error) std::rethrow_exception(error);
  } catch (const std::exception& e) {
    return QString::fromUtf8(e.what());
  } catch (...) {
  }
  return QStringLiteral("unknown error");
}

DeviceEvent eventOf(DeviceEvent::Kind kind, const QString& port) {
  DeviceEvent event;
  event.kind = kind;
  event.port = port;
  return event;
}

}  // namespace

FlashRun::FlashRun(UploaderLayout layout, StagingRecord staged, QString firmwarePath,
                   std::function<QStringList()> listPorts, RunReport& report, bool verify,
                   QObject* parent)
    : QObject(parent),
      layout_(std::move(layout)),
      staged_(std::move(staged)),
      firmwarePath_(std::move(firmwarePath)),
      listPorts_(std::move(listPorts)),
      report_(report),
      verify_(verify) {
  summary_.verifySkipped = !verify;
  poll_.setInterval(kPollInterval);
  connect(&poll_, &QTimer::timeout, this, &FlashRun::poll);
}

// This may still send Done events and ended(), so the report has to outlive the run.
FlashRun::~FlashRun() { stop(QStringLiteral("The run ended before the write did.")); }

void FlashRun::report(DeviceEvent event) { report_.deviceEvent(event); }

double FlashRun::secondsOf(const Write& write) const {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - write.started).count();
}

void FlashRun::writePorts(const QStringList& ports, const QStringList& present) {
  for (const QString& port : ports) startWrite(port, present.contains(port));
  // With no ports, or with writes that have all ended already, no later signal would end the run.
  endIfDone();
}

void FlashRun::watch(const QStringList& present, std::optional<int> count) {
  watching_ = true;
  summary_.countsAttempts = true;
  listed_ = present;
  count_ = count;
  if (!present.isEmpty()) report_.presentAtStart(present);
  reportStatus();
  poll_.start();
}

bool FlashRun::countReached() const { return count_ && summary_.written >= *count_; }

bool FlashRun::hasRoom() const {
  return !count_ || summary_.written + static_cast<int>(writes_.size()) < *count_;
}

void FlashRun::reportStatus() {
  if (!watching_ || stopped_ || countReached()) return;
  report_.watching(WatchStatus{summary_.written, summary_.failed, count_, !hasRoom()});
}

void FlashRun::startWrite(const QString& port, bool listed) {
  auto* job =
      new FlashingJob(layout_, port, staged_, std::make_unique<LentPayloads>(firmwarePath_), this);
  job->setVerify(verify_);
  auto* watch = new PortWatch(listPorts_, this);
  watch->setPollInterval(kPollInterval);
  connect(watch, &PortWatch::gone, job, &FlashingJob::deviceGone);
  connect(job, &UploadJob::logAppended, this,
          [this, port, job](const QString& text) { logged(port, job, text); });
  connect(job, &UploadJob::progressed, this,
          [this, port](UploadProgress progress) { progressed(port, progress); });
  connect(job, &UploadJob::finished, this, [this, port](const UploadResult& result) {
    DeviceEvent done = eventOf(DeviceEvent::Kind::Done, port);
    done.outcome = outcomeName(result.outcome);
    done.returnCode = result.exitCode;
    done.verified = verifiedOf(result);
    // A job that verifies succeeds only once the read-back has passed.
    done.written = result.outcome == UploadOutcome::Succeeded;
    done.reason = outcomeReason(result);
    const auto found = writes_.find(port);
    if (!done.written && found != writes_.end()) {
      done.reason = found->second.cause.withCause(done.reason);
    }
    finishWrite(port, done);
  });
  connect(job, &UploadJob::failed, this, [this, port](std::exception_ptr error) {
    DeviceEvent done = eventOf(DeviceEvent::Kind::Done, port);
    done.outcome = QStringLiteral("failed");
    done.reason = errorText(error);
    done.verified = verify_ ? Verified::No : Verified::Skipped;
    finishWrite(port, done);
  });

  Write write;
  write.job = job;
  write.watch = watch;
  write.started = std::chrono::steady_clock::now();
  writes_[port] = std::move(write);
  report(eventOf(DeviceEvent::Kind::Start, port));
  tellWriting();
  job->start();
  // Only a listed port can be seen to leave the list.
  if (listed && writes_.contains(port) && writes_.at(port).job == job) {
    watch->watch(port);
  } else if (!listed) {
    debugLine(
        QStringLiteral("%1 is not among the ports listed; its write is not watched").arg(port));
  }
}

void FlashRun::logged(const QString& port, const FlashingJob* job, const QString& text) {
  debugLine(port + QStringLiteral(": ") + text);
  const auto found = writes_.find(port);
  if (found == writes_.end() || found->second.job != job) return;
  Write& write = found->second;
  write.cause.feed(text);
  if (!write.verifying) return;
  write.readBack.feed(text);
  const int percent = write.readBack.percent();
  if (percent == write.verifyPercent) return;
  write.verifyPercent = percent;
  DeviceEvent event = eventOf(DeviceEvent::Kind::VerifyProgress, port);
  event.progress = percent;
  report(event);
}

void FlashRun::progressed(const QString& port, UploadProgress progress) {
  const auto found = writes_.find(port);
  if (found == writes_.end()) return;
  Write& write = found->second;
  if (progress == UploadProgress::Verifying) {
    write.verifying = true;
    report(eventOf(DeviceEvent::Kind::Verify, port));
    return;
  }
  // The read-back has a measure of its own, from its output: the write's
  // stays where the write left it.
  if (write.verifying) return;
  write.ratio = progressedRatio(write.ratio, progress);
  const int percent = progressPercent(write.ratio);
  if (percent == write.percent) return;
  write.percent = percent;
  DeviceEvent event = eventOf(DeviceEvent::Kind::Progress, port);
  event.progress = percent;
  report(event);
}

Verified FlashRun::verifiedOf(const UploadResult& result) const {
  if (!verify_) return Verified::Skipped;
  return result.verification == Verification::Passed ? Verified::Yes : Verified::No;
}

void FlashRun::finishWrite(const QString& port, DeviceEvent done) {
  const auto found = writes_.find(port);
  if (found == writes_.end()) return;
  Write write = found->second;
  writes_.erase(found);
  if (write.watch) {
    write.watch->stop();
    write.watch->deleteLater();
  }
  // The job is still inside the call that reported its end.
  if (write.job) write.job->deleteLater();
  done.seconds = secondsOf(write);
  if (done.written) {
    summary_.written += 1;
    unwritten_.remove(port);
  } else {
    summary_.failed += 1;
    unwritten_.insert(port);
    done.retriedWhenPluggedAgain = watching_ && !stopped_;
  }
  // The count below the device's final line is already the new one.
  reportStatus();
  report(done);
  if (countReached()) {
    // The writes under way never reach past the count: none is left.
    poll_.stop();
    pending_.clear();
    writeAgain_.clear();
  } else if (!stopped_) {
    if (writeAgain_.remove(port)) startWrite(port, true);
    startPending();
  }
  reportStatus();
  tellWriting();
  endIfDone();
}

void FlashRun::startPending() {
  while (hasRoom() && !pending_.isEmpty()) {
    const QString port = pending_.takeFirst();
    report(eventOf(DeviceEvent::Kind::Found, port));
    startWrite(port, true);
  }
}

void FlashRun::poll() {
  QStringList present;
  // A listing that fails says nothing about the devices; the next one may
  // well succeed.
  try {
    present = listPorts_();
  } catch (const std::exception& error) {
    debugLine(QStringLiteral("The serial ports could not be listed: %1")
                  .arg(QString::fromUtf8(error.what())));
    return;
  }
  const QStringList added = addedPortNames(listed_, present);
  listed_ = present;
  // A device that went while it waited is no longer there to be written.
  pending_.removeIf([&present](const QString& port) { return !present.contains(port); });
  for (const QString& port : added) {
    if (countReached() || stopped_) break;
    // Back before its write's own watch saw it go: the device that the write
    // began with went away.
    if (writes_.contains(port)) {
      if (FlashingJob* job = writes_.at(port).job) job->deviceGone();
    }
    if (writes_.contains(port)) {
      report(eventOf(DeviceEvent::Kind::Found, port));
      writeAgain_.insert(port);
    } else if (!hasRoom()) {
      // The writes under way may reach the count; should one fail, this
      // device is next.
      pending_ << port;
    } else {
      report(eventOf(DeviceEvent::Kind::Found, port));
      startWrite(port, true);
    }
  }
  if (!added.isEmpty()) reportStatus();
}

void FlashRun::stop(const QString& why) {
  stopped_ = true;
  poll_.stop();
  writeAgain_.clear();
  while (!writes_.empty()) {
    const auto first = writes_.begin();
    const QString port = first->first;
    Write write = first->second;
    writes_.erase(first);
    delete write.watch.data();
    if (write.job) {
      write.job->disconnect(this);
      // A job that goes stops its uploader and waits for it to end.
      delete write.job.data();
    }
    DeviceEvent done = eventOf(DeviceEvent::Kind::Done, port);
    done.outcome = QStringLiteral("interrupted");
    done.reason = why;
    done.verified = verify_ ? Verified::No : Verified::Skipped;
    done.seconds = secondsOf(write);
    summary_.failed += 1;
    unwritten_.insert(port);
    report(done);
  }
  pending_.clear();
  tellWriting();
  endIfDone();
}

void FlashRun::tellWriting() {
  const bool writing = !writes_.empty();
  if (writing == writing_) return;
  writing_ = writing;
  emit writingChanged(writing);
}

void FlashRun::endIfDone() {
  // A running timer means that devices may still come, so a watch without a count ends only
  // through stop(). The flag is set before the signal, so that a slot calling stop() cannot cause
  // a second one.
  if (endedSent_ || !writes_.empty() || poll_.isActive()) return;
  endedSent_ = true;
  emit ended();
}

}  // namespace nemora::flash
