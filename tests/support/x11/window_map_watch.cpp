/*
 * Runs x11_map_watch as a child process and turns the lines it prints into records. watching() and
 * stop() both append to output_, so nothing read during the wait is lost. Windows mapped before
 * watching() returns true may be missed.
 */
#include "window_map_watch.h"

#include <QRegularExpression>
#include <QTest>

WindowMapWatch::WindowMapWatch(const QProcessEnvironment& env) {
  watch_.setProcessEnvironment(env);
  watch_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
  watch_.start(QStringLiteral(NEMORA_X11_TOOLS_DIR "/x11_map_watch"), QStringList());
}

WindowMapWatch::~WindowMapWatch() { stop(); }

bool WindowMapWatch::watching() {
  return QTest::qWaitFor(
             [this] {
               output_ += watch_.readAllStandardOutput();
               return output_.startsWith("watching\n") || watch_.state() == QProcess::NotRunning;
             },
             10000) &&
         output_.startsWith("watching\n");
}

QList<WindowMapWatch::Mapped> WindowMapWatch::stop() {
  // A repeated call skips this and parses the same kept output again.
  if (watch_.state() != QProcess::NotRunning) {
    // It reports what the display sent up to the signal, then ends.
    watch_.terminate();
    watch_.waitForFinished(10000);
  }
  output_ += watch_.readAllStandardOutput();
  QList<Mapped> mapped;
  static const QRegularExpression line(
      QStringLiteral("^mapped 0x([0-9a-f]+) pid (\\d+) title (.*)$"));
  // The "watching" line does not match and drops out.
  for (const QString& text : QString::fromUtf8(output_).split(u'\n')) {
    const QRegularExpressionMatch match = line.match(text);
    if (match.hasMatch()) {
      // "mapped 0x1f pid 42 title A" gives 31, 42 and "A".
      mapped.append({match.captured(1).toULong(nullptr, 16), match.captured(2).toLongLong(),
                     match.captured(3)});
    }
  }
  return mapped;
}
