#include "uploader_layout.h"

namespace nemora {

// The staged uploader is run from the working directory, so it must be
// executable; nobody else needs to run it. It is started by its full path in
// its own folder: a bare name would be looked up on PATH, where any other
// program could take its place. Only the name that staging writes here is
// tried: nothing is staged as "avrdude.exe". The delivered folder's copy is
// not tried: the temporary folder here is the user's own, and nothing
// refuses programs there that would run from elsewhere.
PlatformUploader platformUploader(const QString& tempDirPath, const QString& workingFolderName,
                                  const QString&) {
  const QString folder = tempDirPath + u'/' + workingFolderName + u'/' + kUploaderFolderName + u'/';
  const QString uploader = QStringLiteral("avrdude/avrdude");
  return {
      {{QStringLiteral("avrdude/Linux/avrdude"), uploader, OutputFileMode::UserExecutable}},
      {{folder + QStringLiteral("avrdude"), folder, uploader}},
  };
}

}  // namespace nemora
