// The engine's file services that need no window: the application's asset
// bundle and the user's temporary directory. They live in a static library of
// their own (tessel_storage), which the engine exports as part of its app API
// (tessel/app.h) and which programs without the engine, such as the
// command-line updater, link directly.
#pragma once

#include <QByteArray>
#include <QFuture>
#include <QString>
#include <stdexcept>

#include "tessel/tessel_engine.h"

// Inside the engine, these are exported from it as they always were; linked
// statically elsewhere, they are that program's own.
#if defined(_WIN32)
#if defined(TESSEL_ENGINE_IMPLEMENTATION)
#define TESSEL_STORAGE_EXPORT __declspec(dllexport)
#else
#define TESSEL_STORAGE_EXPORT
#endif
#else
#define TESSEL_STORAGE_EXPORT __attribute__((visibility("default")))
#endif

namespace tessel {

// The application's asset bundle: a folder in which an asset's key is its
// path below the folder.
class TESSEL_STORAGE_EXPORT AssetBundle {
 public:
  explicit AssetBundle(QString root);

  // The bundle of the engine that runs the application. The engine itself
  // defines it: only a program that runs inside the engine may call it.
  TESSEL_ENGINE_EXPORT static AssetBundle fromEngine();

  // Loads an asset's bytes asynchronously. A missing key fails with an
  // AssetNotFound error that names the key.
  QFuture<QByteArray> load(const QString& key) const;

  const QString& root() const { return root_; }

 private:
  QString root_;
};

class TESSEL_STORAGE_EXPORT AssetNotFound : public std::runtime_error {
 public:
  explicit AssetNotFound(const QString& key);
};

// The current user's temporary directory: an absolute path without a
// trailing separator; it is created when missing. On Linux that is $TMPDIR
// when set, otherwise $XDG_RUNTIME_DIR when it is a private directory of the
// user, otherwise /tmp; on Windows the system's %TEMP%. Fails with
// "Unable to get temporary directory".
TESSEL_STORAGE_EXPORT QFuture<QString> temporaryDirectory();

// The synchronous form of the provider, with the system's answer given.
// Exposed so that the trimming and creation rules can be tested.
TESSEL_STORAGE_EXPORT QString resolveTemporaryDirectory(const QString& systemPath);

}  // namespace tessel
