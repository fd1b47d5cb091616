#include "decrypted_payloads.h"

#include <exception>
#include <utility>

#include "diagnostics.h"
#include "output_file.h"
#include "working_path.h"

namespace nemora {

void removeDecryptedPayloads(const UploaderLayout& layout) {
  for (const QString& name : {layout.configPlain, layout.firmwarePlain}) {
    try {
      // Only a file that is there is worth a look at its directories: a
      // refused working folder with nothing in it says nothing here.
      if (!outputEntryExists(layout.pathOf(name))) continue;
      // Removed only from directories that are ours, as it was written.
      removeOutputFile(checkWorkingPath(layout, name));
    } catch (const std::exception& error) {
      debugLine(QStringLiteral("Decrypted file %1 not removed: %2")
                    .arg(name, QString::fromUtf8(error.what())));
    }
  }
}

void DecryptedPayloads::remove() {
  if (std::exchange(pending_, false)) removeDecryptedPayloads(layout_);
}

}  // namespace nemora
