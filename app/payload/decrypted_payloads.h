// The decrypted firmware and uploader configuration. The payloads are
// encrypted so that the plain firmware never stays on the user's disk: the
// plain files exist only while the uploader needs them.
#pragma once

#include <QString>
#include <utility>

#include "uploader_layout.h"

namespace nemora {

// Removes the layout's plain files (configPlain and firmwarePlain) from the
// working directory; a file that is not there is no error. A file that cannot
// be removed, or that lies in a directory that is not ours, stays and is
// named in a DEBUG line; the rest goes on. Never throws.
void removeDecryptedPayloads(const UploaderLayout& layout);

// The plain files of one write, from the moment they are about to be written
// until they are removed: by remove(), at the latest when the owner goes.
class DecryptedPayloads {
 public:
  explicit DecryptedPayloads(UploaderLayout layout) : layout_(std::move(layout)) {}
  ~DecryptedPayloads() { remove(); }

  DecryptedPayloads(const DecryptedPayloads&) = delete;
  DecryptedPayloads& operator=(const DecryptedPayloads&) = delete;

  // The decryption is about to write them. A decryption that fails may still
  // leave an empty file, so this comes first.
  void aboutToWrite() { pending_ = true; }
  // Removes what has been written since aboutToWrite(), once. Whatever read
  // the files (the uploader) must have ended: Windows does not remove a file
  // that a process holds open.
  void remove();

 private:
  const UploaderLayout layout_;
  bool pending_ = false;
};

}  // namespace nemora
