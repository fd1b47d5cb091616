#include "uploader_layout.h"

namespace nemora {

// The staged uploader is run from the working directory, so it must be
// executable; nobody else needs to run it. It is started by its full path in
// its own folder: a bare name would be looked up on PATH, where any other
// program could take its place.
PlatformUploader platformUploader(const QString& tempDirPath) {
  const QString folder =
      tempDirPath + u'/' + kWorkingFolderName + u'/' + kUploaderFolderName + u'/';
  return {
      {{QStringLiteral("avrdude/Linux/avrdude"), QStringLiteral("avrdude/avrdude"),
        OutputFileMode::UserExecutable}},
      {{folder + QStringLiteral("avrdude.exe"), folder},
       {folder + QStringLiteral("avrdude"), folder}},
  };
}

}  // namespace nemora
