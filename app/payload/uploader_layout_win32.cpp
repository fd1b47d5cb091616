#include <QDir>

#include "uploader_layout.h"

namespace nemora {

// The uploader starts from a backslash-separated working directory, as
// Windows writes it; the fallback uses the "/"-separated one. Both names are
// taken inside the uploader's own folder: a bare name would also be looked
// up beside the updater, in its current folder and on PATH, where any other
// program could take its place. Between the two comes the copy in the
// delivered folder, which staging copied from: application control
// (Smart App Control, AppLocker) and antivirus software often refuse
// programs below %TEMP% that they let run from where the user unpacked the
// updater. It runs with the same arguments in the same working folder.
PlatformUploader platformUploader(const QString& tempDirPath, const QString& workingFolderName,
                                  const QString& assetBundleRoot) {
  const QString backslashed =
      tempDirPath + u'\\' + workingFolderName + u'\\' + kUploaderFolderName + u'\\';
  const QString slashed =
      tempDirPath + u'/' + workingFolderName + u'/' + kUploaderFolderName + u'/';
  const QString uploader = QStringLiteral("avrdude/avrdude.exe");
  const StagedFile program{QStringLiteral("avrdude/Windows/avrdude.exe"), uploader};
  PlatformUploader platform{
      {program,
       {QStringLiteral("avrdude/Windows/avrdude.pdb"), QStringLiteral("avrdude/avrdude.pdb")}},
      {{backslashed + QStringLiteral("avrdude.exe"), backslashed, uploader}},
      true,
  };
  if (!assetBundleRoot.isEmpty()) {
    const QString delivered = assetBundleRoot + QStringLiteral("/assets/") + program.sourceName;
    platform.programs.append(
        {QDir::toNativeSeparators(delivered), backslashed, uploader, delivered});
  }
  // "./avrdude" names the same staged file: the system adds ".exe".
  platform.programs.append({slashed + QStringLiteral("avrdude"), slashed, uploader});
  return platform;
}

}  // namespace nemora
