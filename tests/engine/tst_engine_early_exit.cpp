// A host whose engine cannot be created returns from main at once. The
// engine's start-up work on other threads must be over by then: a thread
// still inside Qt while the process runs its static destructors crashes it.
#include <QDir>
#include <QFile>
#include <QString>
#include <cstdio>

#include "tessel/tessel_engine.h"

namespace {

QStringList threadNames() {
  QStringList names;
  const QDir tasks(QStringLiteral("/proc/self/task"));
  for (const QString& task : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
    QFile comm(tasks.filePath(task + QStringLiteral("/comm")));
    if (comm.open(QIODevice::ReadOnly)) names << QString::fromUtf8(comm.readAll()).trimmed();
  }
  return names;
}

}  // namespace

int main() {
  TesselEngineProperties properties{};
  properties.assets_path = "";
  properties.icu_data_path = NEMORA_ICU_DATA;
  properties.application_library_path = "/nonexistent/app.so";
  properties.entry_point_name = "";
  if (TesselEngineCreate(&properties)) {
    std::fprintf(stderr, "FAIL: an engine was created without its application library\n");
    return 1;
  }
  const QStringList names = threadNames();
  if (names.contains(QStringLiteral("tessel warm-up"))) {
    std::fprintf(stderr, "FAIL: start-up work still running after a failed creation: %s\n",
                 qPrintable(names.join(QStringLiteral(", "))));
    return 1;
  }
  std::printf("PASS: no start-up work left running (threads: %s)\n",
              qPrintable(names.join(QStringLiteral(", "))));
  return 0;
}
