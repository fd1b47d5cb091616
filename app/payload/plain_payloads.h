// Where a write's plain payloads come from, and what becomes of them once the
// write has ended. The wizard decrypts them for each write and removes them
// at its end; a run that writes many devices at once decrypts them once and
// lends them to every write.
#pragma once

#include <QFuture>
#include <QObject>
#include <QString>

#include "decrypted_payloads.h"
#include "uploader_layout.h"

namespace nemora {

class PlainPayloads {
 public:
  virtual ~PlainPayloads() = default;

  // Completes with the plain firmware's full path once both plain files are
  // in the uploader's folder; fails with the decryptor's error. Continuations
  // run in context and are dropped with it.
  virtual QFuture<QString> prepare(QObject* context) = 0;
  // The write that read them has ended, its uploader with it, or none will
  // start. Never throws.
  virtual void release() = 0;
};

// Decrypts the configuration, then the firmware, from the staged payloads,
// and removes both plain files on release, at the latest when it goes.
class PayloadDecryption final : public PlainPayloads {
 public:
  explicit PayloadDecryption(UploaderLayout layout);

  QFuture<QString> prepare(QObject* context) override;
  void release() override { decrypted_.remove(); }

 private:
  const UploaderLayout layout_;
  DecryptedPayloads decrypted_;
};

// Plain payloads that their owner decrypted and removes: a write only reads
// them and leaves them where they are.
class LentPayloads final : public PlainPayloads {
 public:
  explicit LentPayloads(QString firmwarePath) : firmwarePath_(std::move(firmwarePath)) {}

  QFuture<QString> prepare(QObject* context) override;
  void release() override {}

 private:
  const QString firmwarePath_;
};

}  // namespace nemora
