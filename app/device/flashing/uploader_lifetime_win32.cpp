#include <windows.h>

#include <QProcess>
#include <memory>
#include <type_traits>

#include "uploader_lifetime.h"

namespace nemora {
namespace {

struct HandleCloser {
  void operator()(HANDLE handle) const { CloseHandle(handle); }
};
using UniqueHandle = std::unique_ptr<std::remove_pointer_t<HANDLE>, HandleCloser>;

// One job object for the whole run, made on first use. Its handle is
// deliberately never closed: the system closes it when the updater ends, in
// whatever way, and then ends every uploader in the job.
HANDLE uploaderJob() {
  static const HANDLE job = [] {
    HANDLE created = CreateJobObjectW(nullptr, nullptr);
    if (!created) return created;
    JOBOBJECT_EXTENDED_LIMIT_INFORMATION limits{};
    limits.BasicLimitInformation.LimitFlags = JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE;
    SetInformationJobObject(created, JobObjectExtendedLimitInformation, &limits, sizeof limits);
    return created;
  }();
  return job;
}

}  // namespace

void tieToUpdater(QProcess& process) {
  QObject::connect(&process, &QProcess::started, &process, [&process] {
    HANDLE job = uploaderJob();
    if (!job) return;
    const UniqueHandle uploader(OpenProcess(PROCESS_SET_QUOTA | PROCESS_TERMINATE, FALSE,
                                            static_cast<DWORD>(process.processId())));
    if (uploader) AssignProcessToJobObject(job, uploader.get());
  });
}

}  // namespace nemora
