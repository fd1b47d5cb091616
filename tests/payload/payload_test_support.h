// Small helpers shared by the payload tests.
#pragma once

#include <QByteArray>
#include <QFile>
#include <QFuture>
#include <QString>
#include <QTest>
#include <exception>

namespace payload_test {

// Runs the event loop until future is finished; false if it never is.
template <typename T>
bool waitFor(const QFuture<T>& future) {
  return QTest::qWaitFor([&] { return future.isFinished(); }, 20000);
}

// The message of the error that the finished future failed with, or an
// empty string when it succeeded.
template <typename T>
QString failureOf(QFuture<T> future) {
  try {
    future.waitForFinished();
    // A failed future is also canceled; one that is only canceled failed
    // without an error.
    return future.isCanceled() ? QStringLiteral("<canceled>") : QString();
  } catch (const std::exception& error) {
    return QString::fromUtf8(error.what());
  }
}

inline QByteArray readFile(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return QByteArray("<unreadable>");
  return file.readAll();
}

inline bool writeFile(const QString& path, const QByteArray& bytes) {
  QFile file(path);
  return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

// Deterministic bytes of a given length, different for each seed.
inline QByteArray patternBytes(qsizetype length, int seed = 1) {
  QByteArray bytes(length, Qt::Uninitialized);
  quint32 state = 2166136261u ^ static_cast<quint32>(seed);
  for (qsizetype i = 0; i < length; ++i) {
    state = state * 1664525u + 1013904223u;
    bytes[i] = static_cast<char>(state >> 24);
  }
  return bytes;
}

}  // namespace payload_test
