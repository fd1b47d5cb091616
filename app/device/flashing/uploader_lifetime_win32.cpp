#include <windows.h>

#include <QProcess>
#include <memory>
#include <utility>

#include "uploader_lifetime.h"
#include "win32_resources.h"

namespace nemora {
namespace {

// One job object for the whole run, made on first use. Its handle is
// deliberately never closed: the system closes it when the updater ends, in
// whatever way, and then ends every uploader in the job. Null, with why in
// failure, when it cannot be made so.
HANDLE uploaderJob(QString& failure) {
  static DWORD error = ERROR_SUCCESS;
  static const HANDLE job = [] {
    HANDLE created = CreateJobObjectW(nullptr, nullptr);
    if (!created) {
      error = GetLastError();
      return created;
    }
    JOBOBJECT_EXTENDED_LIMIT_INFORMATION limits{};
    limits.BasicLimitInformation.LimitFlags = JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE;
    if (!SetInformationJobObject(created, JobObjectExtendedLimitInformation, &limits,
                                 sizeof limits)) {
      error = GetLastError();
      CloseHandle(created);
      return HANDLE(nullptr);
    }
    return created;
  }();
  if (!job) failure = QStringLiteral("No job object for the uploader: ") + systemMessage(error);
  return job;
}

// Puts the suspended uploader into the job, then lets it run; why it could
// not, or nothing.
QString tie(const PROCESS_INFORMATION& started) {
  QString failure;
  const HANDLE job = uploaderJob(failure);
  if (!job) return failure;
  if (!AssignProcessToJobObject(job, started.hProcess)) {
    return QStringLiteral("The uploader could not join the updater's job: ") +
           systemMessage(GetLastError());
  }
  if (ResumeThread(started.hThread) == static_cast<DWORD>(-1)) {
    return QStringLiteral("The uploader could not be resumed: ") + systemMessage(GetLastError());
  }
  return {};
}

}  // namespace

// The uploader is made suspended and joins the job before it runs a single
// instruction: a process that runs first could start others outside the job,
// or outlive an updater killed in that moment. Its process group of its own
// keeps a console's Ctrl+C away from it; the updater stops it itself.
void tieToUpdater(QProcess& process, std::function<void(const QString& reason)> refused) {
  // CreateProcess fills in the structure that QProcess owns, which keeps
  // both of its handles open while the process runs.
  auto information = std::make_shared<PROCESS_INFORMATION*>(nullptr);
  process.setCreateProcessArgumentsModifier(
      [information](QProcess::CreateProcessArguments* arguments) {
        arguments->flags |= CREATE_SUSPENDED | CREATE_NEW_PROCESS_GROUP;
        *information = arguments->processInformation;
      });
  // Running comes as soon as CreateProcess has returned, before started.
  QObject::connect(&process, &QProcess::stateChanged, &process,
                   [information, refused = std::move(refused)](QProcess::ProcessState state) {
                     if (state != QProcess::Running || !*information) return;
                     const PROCESS_INFORMATION& started = *std::exchange(*information, nullptr);
                     const QString failure = tie(started);
                     if (failure.isEmpty()) return;
                     TerminateProcess(started.hProcess, ERROR_PROCESS_ABORTED);
                     WaitForSingleObject(started.hProcess, INFINITE);
                     refused(failure);
                   });
}

}  // namespace nemora
