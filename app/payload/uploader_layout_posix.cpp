#include "uploader_layout.h"

namespace nemora {

// The staged uploader is run from the working directory, so it must be
// executable; nobody else needs to run it. It is started by its full path in
// its own folder: a bare name would be looked up on PATH, where any other
// program could take its place. Only the name that staging writes here is
// tried: nothing is staged as "avrdude.exe".
PlatformUploader platformUploader(const QString& tempDirPath, const QString& workingFolderName) {
  const QString folder = tempDirPath + u'/' + workingFolderName + u'/' + kUploaderFolderName + u'/';
  const QString uploader = QStringLiteral("avrdude/avrdude");
  return {
      {{QStringLiteral("avrdude/Linux/avrdude"), uploader, OutputFileMode::UserExecutable}},
      {{folder + QStringLiteral("avrdude"), folder, uploader}},
  };
}

}  // namespace nemora
