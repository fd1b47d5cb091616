/*
 * Supplies the plain firmware path to a write, either by decrypting two payloads in sequence or by
 * handing back a path that was prepared beforehand.
 */
#include "plain_payloads.h"

#include "decrypt_file.h"
#include "settled_future.h"

namespace nemora {

// decrypted_ copies the member layout_, because the parameter has already been moved from.
PayloadDecryption::PayloadDecryption(UploaderLayout layout)
    : layout_(std::move(layout)), decrypted_(layout_) {}

QFuture<QString> PayloadDecryption::prepare(QObject* context) {
  decrypted_.aboutToWrite();
  // Capturing this reference by value copies the layout, so the second decryption does not reach
  // back into this object.
  const UploaderLayout& layout = layout_;
  return decryptFile(layout, layout.configPayload, layout.configPlain)
      .then(context,
            [layout](const QString&) {
              // Runs only if the configuration was decrypted. It returns a future itself, which
              // unwrap() flattens, so the caller receives the firmware's path.
              return decryptFile(layout, layout.firmwarePayload, layout.firmwarePlain);
            })
      .unwrap();
}

QFuture<QString> LentPayloads::prepare(QObject*) {
  return settledFuture<QString>([this] { return firmwarePath_; });
}

}  // namespace nemora
