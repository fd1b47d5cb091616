// What the write step needs of the job that writes the firmware: it reports
// the uploader's output, its progress and its result, and changes nothing
// itself. The controller turns these reports into the write step's state.
#pragma once

#include <QList>
#include <QObject>
#include <QString>
#include <exception>
#include <optional>

#include "verification.h"

namespace nemora {

enum class UploadOutcome {
  NoPort,           // there was no port to write to; nothing was started
  NotStarted,       // no uploader could be started
  ExitedWithError,  // a non-zero exit code
  ConnectionLost,   // "Device not configured"
  OldUploader,      // the uploader does not speak the bootloader's protocol
  NotResponding,    // "programmer is not responding"
  Succeeded,
  ErrorInLog,  // exit code 0, but the log reports an error
  // The read-back after the write found other bytes in the device's flash
  // than in the firmware file.
  VerifyMismatch,
};

// Why the job stopped the uploader before it ended by itself.
enum class UploaderStop {
  Silent,  // it printed nothing for the watchdog's interval
  // it had not begun writing (or reading, in the read-back) within the
  // start timeout
  NeverBeganWriting,
  PortGone,  // the device's port was no longer listed
};

// Why a start of the uploader failed, as far as the system's error tells.
enum class StartFailure {
  Other,
  FileGone,            // the file is not there (antivirus software removes copies it distrusts)
  BlockedByPolicy,     // application control: Smart App Control, AppLocker, software restriction
  BlockedByAntivirus,  // the system's antivirus refused the file
  AccessDenied,
};

// Whether the cause lies in the PC's security settings, which the user or
// the PC's administrator must look at.
constexpr bool isSecurityRefusal(StartFailure cause) {
  return cause == StartFailure::FileGone || cause == StartFailure::BlockedByPolicy ||
         cause == StartFailure::BlockedByAntivirus || cause == StartFailure::AccessDenied;
}

struct UploaderStartFailure {
  // The program that did not start, as it was to be started.
  QString program;
  StartFailure cause = StartFailure::Other;
  // Why, in the system's words.
  QString message;
};

struct UploadResult {
  UploadOutcome outcome = UploadOutcome::NotStarted;
  // The uploader's exit code; -1 for one that crashed or that the watchdog
  // stopped. None when no uploader ran, or when one was stopped for any
  // other reason: it has no code of its own to show.
  std::optional<int> exitCode;
  std::optional<UploaderStop> stoppedBecause;
  // Once the read-back has run, exitCode and stoppedBecause are its own: a
  // read-back that fails is judged as a write is. Only a result whose
  // verification passed is a success of a job that verifies.
  Verification verification = Verification::NotRun;
  // Why each start that failed failed, in the order they were tried.
  QList<StartFailure> startFailures;
};

// What one chunk of the uploader's output showed of the write's progress.
enum class UploadProgress {
  Writing,  // the write has begun
  Mark,     // the uploader printed progress marks
  // The write has succeeded with exit code 0, and the read-back begins.
  Verifying,
  VerifyMark,  // the read-back's uploader printed progress marks
};

class UploadJob : public QObject {
  Q_OBJECT

 public:
  using QObject::QObject;

  // Runs the job once; its reports arrive as signals, the last of them
  // finished or failed.
  virtual void start() = 0;
  // The device's port has gone from the system: a running uploader is
  // stopped at once and waited for, and the job finishes as ConnectionLost,
  // before this returns or, while its own files are still being prepared,
  // as soon as they are. Nothing happens before start or after the end.
  virtual void deviceGone() = 0;

 signals:
  // A decoded chunk of the uploader's error stream, in arrival order: the
  // write's, then the read-back's, with the Verifying report between them.
  void logAppended(const QString& text);
  // Follows the logAppended of the chunk that showed it.
  void progressed(nemora::UploadProgress progress);
  // The uploader has printed nothing for this many whole seconds, which
  // has reached the waiting threshold; again each second that it stays
  // silent. The next logAppended ends the silence.
  void silentFor(int seconds);
  // A start of the uploader failed; the next program, if any, is tried.
  void startFailed(const nemora::UploaderStartFailure& failure);
  // The uploader has started from program after earlier starts failed.
  void startedInstead(const QString& program);
  void finished(nemora::UploadResult result);
  // The job ended with an error of its own (a payload that cannot be
  // decrypted, an unreadable stream); a running uploader has been stopped.
  void failed(std::exception_ptr error);
};

}  // namespace nemora
