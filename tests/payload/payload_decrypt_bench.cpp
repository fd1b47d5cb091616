// Benchmark driver: decrypts one staged payload with decryptFile and prints
//   decrypt_seconds=<wall time of the call> rss_before_kib=<n> peak_rss_kib=<n>
// Usage: payload_decrypt_bench TEMP_DIR INPUT_NAME OUTPUT_NAME
// (the names are relative to TEMP_DIR/Nemora01FirmwareUpdater/).

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFutureWatcher>
#include <QRegularExpression>
#include <cstdio>

#include "decrypt_file.h"

namespace {

// A field of /proc/self/status in KiB; -1 where there is none.
long statusKib(const char* field) {
  QFile status(QStringLiteral("/proc/self/status"));
  if (!status.open(QIODevice::ReadOnly)) return -1;
  const QRegularExpression line(QStringLiteral("^%1:\\s+(\\d+) kB").arg(QLatin1String(field)),
                                QRegularExpression::MultilineOption);
  const auto match = line.match(QString::fromLatin1(status.readAll()));
  return match.hasMatch() ? match.captured(1).toLong() : -1;
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication application(argc, argv);
  const QStringList arguments = application.arguments();
  if (arguments.size() != 4) {
    std::fprintf(stderr, "usage: payload_decrypt_bench TEMP_DIR INPUT_NAME OUTPUT_NAME\n");
    return 2;
  }
  const nemora::UploaderLayout layout =
      nemora::makeUploaderLayout(arguments.at(1), nemora::kWorkingFolderName);

  const long before = statusKib("VmRSS");
  QElapsedTimer timer;
  timer.start();
  QFuture<QString> done = nemora::decryptFile(layout, arguments.at(2), arguments.at(3));
  if (!done.isFinished()) {
    QFutureWatcher<QString> watcher;
    QEventLoop loop;
    QObject::connect(&watcher, &QFutureWatcher<QString>::finished, &loop, &QEventLoop::quit);
    watcher.setFuture(done);
    loop.exec();
  }
  const double seconds = static_cast<double>(timer.nsecsElapsed()) / 1e9;
  try {
    done.waitForFinished();
  } catch (const std::exception& error) {
    std::fprintf(stderr, "decryptFile failed: %s\n", error.what());
    return 1;
  }
  std::printf("decrypt_seconds=%.6f rss_before_kib=%ld peak_rss_kib=%ld\n", seconds, before,
              statusKib("VmHWM"));
  return 0;
}
