#include "uploader_layout.h"

namespace nemora {

namespace {

QString inUploaderFolder(const QString& name) { return kUploaderFolderName + u'/' + name; }

}  // namespace

UploaderLayout makeUploaderLayout(const QString& tempDirPath, const QString& workingFolderName,
                                  const QString& assetBundleRoot) {
  UploaderLayout layout;
  layout.tempDirPath = tempDirPath;
  layout.workingDirectory = tempDirPath + u'/' + workingFolderName + u'/';
  layout.configPayload = inUploaderFolder(kConfigFileName);
  layout.configPlain = inUploaderFolder(plainPayloadName(kConfigFileName, QStringLiteral(".conf")));
  layout.firmwarePayload = inUploaderFolder(kFirmwareFileName);
  layout.firmwarePlain =
      inUploaderFolder(plainPayloadName(kFirmwareFileName, QStringLiteral(".hex")));

  PlatformUploader uploader = platformUploader(tempDirPath, workingFolderName, assetBundleRoot);
  layout.stagedFiles = std::move(uploader.files);
  layout.stagedFiles.append({layout.firmwarePayload, layout.firmwarePayload});
  layout.stagedFiles.append({layout.configPayload, layout.configPayload});
  layout.programs = std::move(uploader.programs);
  layout.closedUploaderFolder = uploader.closedUploaderFolder;
  return layout;
}

QString plainPayloadName(const QString& encryptedName, const QString& plainSuffix) {
  // QString::replace edits in place, hence the copy. A name without ".enc" comes back unchanged,
  // so payload and plain form would then share one path.
  return QString(encryptedName).replace(QStringLiteral(".enc"), plainSuffix);
}

}  // namespace nemora
