// A small asset bundle in a temporary folder, with the staged assets under
// the keys that the build's platform uses.
#pragma once

#include <QDir>
#include <QFileInfo>
#include <QMap>
#include <QStringList>
#include <QTemporaryDir>

#include "payload_test_support.h"
#include "tessel/app.h"

struct BundleFixture {
  // Bundle key of each staged asset, with its destination below the
  // working directory.
  struct Row {
    QString key;
    QString destination;
  };

  static QList<Row> stagedRows() {
    return {
#ifdef Q_OS_WIN
        {QStringLiteral("assets/avrdude/Windows/avrdude.exe"),
         QStringLiteral("avrdude/avrdude.exe")},
        {QStringLiteral("assets/avrdude/Windows/avrdude.pdb"),
         QStringLiteral("avrdude/avrdude.pdb")},
#else
        {QStringLiteral("assets/avrdude/Linux/avrdude"), QStringLiteral("avrdude/avrdude")},
#endif
        {QStringLiteral("assets/avrdude/Nemora01_V1100.enc"),
         QStringLiteral("avrdude/Nemora01_V1100.enc")},
        {QStringLiteral("assets/avrdude/avrdude.enc"), QStringLiteral("avrdude/avrdude.enc")},
    };
  }

  BundleFixture() = default;

  // Puts bytes under key; returns false on a file error.
  bool put(const QString& key, const QByteArray& bytes) {
    const QString path = root.filePath(key);
    return QDir().mkpath(QFileInfo(path).path()) && payload_test::writeFile(path, bytes);
  }

  // Fills every staged row with distinct bytes of the given length; false
  // on a file error.
  bool fill(qsizetype length) {
    int seed = 0;
    for (const Row& row : stagedRows()) {
      if (!put(row.key, payload_test::patternBytes(length + seed, seed))) return false;
      ++seed;
    }
    return true;
  }

  QByteArray asset(const QString& key) const { return payload_test::readFile(root.filePath(key)); }

  tessel::AssetBundle bundle() const { return tessel::AssetBundle(root.path()); }

  QTemporaryDir root;
};
