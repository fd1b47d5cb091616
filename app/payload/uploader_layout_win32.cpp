#include "uploader_layout.h"

namespace nemora {

// The uploader starts from a backslash-separated working directory, as
// Windows writes it; the fallback uses the "/"-separated one. Both names are
// taken inside the uploader's own folder: a bare name would also be looked
// up beside the updater, in its current folder and on PATH, where any other
// program could take its place.
PlatformUploader platformUploader(const QString& tempDirPath, const QString& workingFolderName) {
  const QString backslashed =
      tempDirPath + u'\\' + workingFolderName + u'\\' + kUploaderFolderName + u'\\';
  const QString slashed =
      tempDirPath + u'/' + workingFolderName + u'/' + kUploaderFolderName + u'/';
  const QString uploader = QStringLiteral("avrdude/avrdude.exe");
  // "./avrdude" names the same staged file: the system adds ".exe".
  return {
      {{QStringLiteral("avrdude/Windows/avrdude.exe"), uploader},
       {QStringLiteral("avrdude/Windows/avrdude.pdb"), QStringLiteral("avrdude/avrdude.pdb")}},
      {{backslashed + QStringLiteral("avrdude.exe"), backslashed, uploader},
       {slashed + QStringLiteral("avrdude"), slashed, uploader}},
  };
}

}  // namespace nemora
