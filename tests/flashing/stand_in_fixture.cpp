#include "stand_in_fixture.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <stdexcept>

namespace stand_in {

bool writeFile(const QString& path, const QByteArray& bytes) {
  QFile file(path);
  return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

// A file that cannot be opened and an empty one both give an empty array, so callers cannot tell
// the two apart.
QByteArray readFile(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool copyExecutable(const QString& from, const QString& to) {
  // QFile::copy refuses an existing target, so a second staging into the same folder fails instead
  // of overwriting.
  return QFile::copy(from, to) &&
         QFile::setPermissions(to, QFile::permissions(to) | QFile::ExeOwner | QFile::ReadOwner);
}

QString sealPayloads(const QString& folder) {
  const QList<std::pair<QByteArray, QString>> payloads = {
      {kPlainConfig, nemora::kConfigFileName}, {kPlainFirmware, nemora::kFirmwareFileName}};
  for (const auto& [plain, name] : payloads) {
    const QString sealedPath = QDir(folder).filePath(name);
    // The plain input stays in folder. Staging copies by exact name, so it never reaches the
    // uploader's directory.
    const QString plainPath = sealedPath + QStringLiteral(".plain");
    if (!writeFile(plainPath, plain)) return QStringLiteral("cannot write ") + plainPath;
    QProcess tool;
    tool.start(QStringLiteral(NEMORA_PAYLOAD_TOOL),
               {QStringLiteral("seal"), plainPath, sealedPath});
    // The exit code means nothing after a crash, hence the check of the exit status before it.
    if (!tool.waitForFinished(kPatienceMs) || tool.exitStatus() != QProcess::NormalExit ||
        tool.exitCode() != 0) {
      return QStringLiteral("the payload tool failed: ") +
             QString::fromLocal8Bit(tool.readAllStandardError());
    }
  }
  return {};
}

nemora::StagingRecord recordOf(const QString& folder, const QStringList& names) {
  nemora::StagingRecord record;
  for (const QString& name : names) {
    record.append(
        {QStringLiteral("avrdude/") + name, nemora::contentDigest(readFile(folder + u'/' + name))});
  }
  return record;
}

QString stageWorkingDirectory(const QString& sealedFolder, const QString& tempFolder,
                              Staging staging, nemora::StagingRecord& record) {
  // This must be the directory that makeUploaderLayout yields for tempFolder, or the job would
  // look elsewhere.
  const QString uploaderDir =
      QDir(tempFolder).filePath(QStringLiteral("Nemora01FirmwareUpdater/avrdude"));
  if (!QDir().mkpath(uploaderDir)) return {};
  QStringList staged;
  for (const QString& name : {nemora::kConfigFileName, nemora::kFirmwareFileName}) {
    const bool missing =
        (staging == Staging::NoConfigPayload && name == nemora::kConfigFileName) ||
        (staging == Staging::NoFirmwarePayload && name == nemora::kFirmwareFileName);
    if (missing) continue;
    if (!QFile::copy(QDir(sealedFolder).filePath(name), uploaderDir + u'/' + name)) return {};
    staged << name;
  }
  if (!copyExecutable(QStringLiteral(NEMORA_STAND_IN), uploaderDir + QStringLiteral("/avrdude"))) {
    return {};
  }
  staged << QStringLiteral("avrdude");
  // Digests are taken from the staged copies, and a payload left out above is missing here too. An
  // early return leaves record untouched.
  record = staging == Staging::Unrecorded ? nemora::StagingRecord() : recordOf(uploaderDir, staged);
  return uploaderDir;
}

bool useScript(const QString& scriptPath, const QByteArray& script, const QString& recordPath) {
  if (!writeFile(scriptPath, script)) return false;
  qputenv("NEMORA_STAND_IN_SCRIPT", QFile::encodeName(scriptPath));
  qputenv("NEMORA_STAND_IN_RECORD", QFile::encodeName(recordPath));
  return true;
}

QByteArray readByStandIn(const QString& recordPath, const QString& name) {
  return readFile(recordPath + u'.' + name);
}

QStringList decryptedFilesIn(const QString& uploaderDir) {
  return QDir(uploaderDir)
      .entryList({QStringLiteral("*.conf"), QStringLiteral("*.hex")},
                 QDir::AllEntries | QDir::Hidden | QDir::System);
}

QFuture<nemora::StagingRecord> JobWork::copyAssetsToWorkingDirectory(
    const nemora::UploaderLayout&) {
  return QtFuture::makeReadyFuture(staged);
}

QStringList JobWork::listPortNames() {
  ++listingCalls;
  if (!listings.isEmpty()) {
    const QStringList listing = listings.takeFirst();
    // The listing was counted and taken off the list already, so the next call moves on to the
    // next answer.
    if (listing == kFailingListing) throw std::runtime_error("the serial library failed");
    return listing;
  }
  // The port appears between the two listings only when there is one.
  return hasPort_ && listingCount_++ > 0 ? QStringList{kPort} : QStringList();
}

std::unique_ptr<nemora::UploadJob> JobWork::makeUploadJob(const nemora::UploaderLayout& layout,
                                                           const std::optional<QString>& devicePort,
                                                           const nemora::StagingRecord& record) {
  auto made = std::make_unique<nemora::FlashingJob>(layout, devicePort, record);
  made->setWatchdogInterval(watchdog_);
  made->setStartTimeout(startTimeout);
  made->setSilenceThreshold(silenceThreshold);
  job = made.get();
  // A wizard can make several jobs, so each starts with the flag cleared. The handlers capture
  // this, so JobWork must outlive the job's signals.
  ended = false;
  QObject::connect(made.get(), &nemora::UploadJob::finished, [this] { ended = true; });
  QObject::connect(made.get(), &nemora::UploadJob::failed, [this] { ended = true; });
  return made;
}

}  // namespace stand_in
