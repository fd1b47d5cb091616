// Feeds a long uploader log to the wizard's log box, one chunk per turn of the
// event loop as the flashing job delivers it, with the details switch on.
//
//   screens_log_bench BYTES CHUNKS
//
// Prints the total time and the longest single event dispatch (the longest
// the window could not react), both in milliseconds, on one line. Each run is
// a fresh process, as a flashing run is in a fresh updater: scripts/bench.d/log
// runs it for 1 MB and 10 MB and compares them.
#include <QApplication>
#include <QElapsedTimer>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>

#include "application_font.h"
#include "log_box.h"
#include "log_view.h"
#include "my_stateful_widget.h"

using namespace nemora;

namespace {

constexpr qint64 kStallGoalNs = 50'000'000;

// The calling thread's processor time. A dispatch whose wall time is far
// above it spent the difference waiting for the processor (a busy machine),
// not working.
qint64 threadCpuNs() {
  timespec now{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return qint64(now.tv_sec) * 1'000'000'000 + now.tv_nsec;
}

// Times every event dispatched from the event loop itself, and names on
// standard error each one that takes longer than the goal, with the part of
// it that the thread spent on the processor.
class TimedApplication : public QApplication {
 public:
  using QApplication::QApplication;

  // How many characters of the log have been delivered so far.
  qsizetype delivered = 0;

  bool notify(QObject* receiver, QEvent* event) override {
    if (depth_ > 0) return QApplication::notify(receiver, event);
    // Read first: handling the event may delete the receiver.
    const char* receiverClass = receiver->metaObject()->className();
    const int type = event->type();
    ++depth_;
    QElapsedTimer timer;
    const qint64 cpuBefore = threadCpuNs();
    timer.start();
    const bool handled = QApplication::notify(receiver, event);
    const qint64 elapsed = timer.nsecsElapsed();
    const qint64 cpu = threadCpuNs() - cpuBefore;
    --depth_;
    if (measuring_) {
      if (elapsed > longest_) {
        longest_ = elapsed;
        longestCpu_ = cpu;
      }
      if (elapsed > kStallGoalNs) {
        std::fprintf(stderr,
                     "log bench: %.1f ms stall (%.1f ms of it on the processor): event type %d "
                     "for a %s, %lld characters in\n",
                     elapsed / 1e6, cpu / 1e6, type, receiverClass,
                     static_cast<long long>(delivered));
      }
    }
    return handled;
  }

  void startMeasuring() {
    longest_ = 0;
    longestCpu_ = 0;
    measuring_ = true;
  }
  void stopMeasuring() { measuring_ = false; }
  qint64 longestNs() const { return longest_; }
  qint64 longestCpuNs() const { return longestCpu_; }

 private:
  int depth_ = 0;
  bool measuring_ = false;
  qint64 longest_ = 0;
  qint64 longestCpu_ = 0;
};

// Uploader-like output: message lines, a progress bar written one "#" at a
// time, and lines split at arbitrary places.
QString uploaderText(qsizetype size) {
  QString block;
  block += QStringLiteral("avrdude: Version 7.1\n         Using Port : /dev/ttyUSB0\n");
  block += QStringLiteral("avrdude: Device signature = 1E 95 30 (probably m3208)\n");
  block += QStringLiteral("Writing | ");
  block += QString(50, QLatin1Char('#'));
  block += QStringLiteral(" | 100% 1.62s\n\navrdude: 7966 bytes of flash written\n\n");
  QString text;
  text.reserve(size);
  while (text.size() < size) text += block;
  text.truncate(size);
  return text;
}

struct Run {
  qint64 totalNs;
  qint64 longestNs;
  qint64 longestCpuNs;
};

// The log box alone is measured: the wizard never starts any work.
class NoWork : public WizardWork {
 public:
  QFuture<StagingRecord> copyAssetsToWorkingDirectory(const UploaderLayout&) override {
    return QtFuture::makeReadyFuture(StagingRecord());
  }
  bool isFirmwareVersionSupported() override { return true; }
  QStringList listPortNames() override { return {}; }
  void probePort(const QString&) override {}
  std::optional<QString> missingSerialPortGroup() override { return std::nullopt; }
  bool logShowsPortAccessDenied(const QString&) override { return false; }
  bool logShowsPortBusy(const QString&) override { return false; }
  std::unique_ptr<UploadJob> makeUploadJob(const UploaderLayout&, const std::optional<QString>&,
                                           const StagingRecord&) override {
    return nullptr;
  }
};

Run feed(TimedApplication& app, MyStatefulWidget& wizard, qsizetype bytes, int chunks) {
  const QString text = uploaderText(bytes);
  const qsizetype chunk = bytes / chunks;

  QEventLoop loop;
  qsizetype offset = 0;
  std::function<void()> next = [&] {
    const qsizetype length = std::min(chunk, text.size() - offset);
    // As the controller does with each chunk the job reports: append it and
    // request a redraw.
    wizard.controller().setState(
        [&](WizardState& s) { s.uploadLog += QStringView(text).mid(offset, length); });
    offset += length;
    app.delivered = offset;
    if (offset < text.size()) {
      QTimer::singleShot(0, next);
    } else {
      QTimer::singleShot(0, &loop, &QEventLoop::quit);
    }
  };

  QElapsedTimer total;
  app.startMeasuring();
  total.start();
  QTimer::singleShot(0, next);
  loop.exec();
  QCoreApplication::sendPostedEvents();
  QCoreApplication::processEvents();
  const qint64 totalNs = total.nsecsElapsed();
  app.stopMeasuring();
  return {totalNs, app.longestNs(), app.longestCpuNs()};
}

}  // namespace

int main(int argc, char** argv) {
  const long long bytes = argc == 3 ? std::atoll(argv[1]) : 0;
  const long long chunks = argc == 3 ? std::atoll(argv[2]) : 0;
  if (bytes <= 0 || chunks <= 0 || chunks > bytes) {
    std::fprintf(stderr, "usage: screens_log_bench BYTES CHUNKS (0 < CHUNKS <= BYTES)\n");
    return 2;
  }
  TimedApplication app(argc, argv);
  applyApplicationFont(app, tessel::AssetBundle(QStringLiteral(NEMORA_ASSETS_DIR)));
  MyStatefulWidget wizard(std::make_unique<NoWork>(),
                          makeUploaderLayout(QStringLiteral("/tmp"), kWorkingFolderName),
                          tessel::AssetBundle(QStringLiteral(NEMORA_SOURCE_DIR)));
  wizard.controller().setState([](WizardState& s) {
    s.currentStep = Step::Writing;
    s.writeHeaderText = QStringLiteral("書き込み中");
    s.showDetails = true;
  });
  wizard.resize(900, 750);
  wizard.show();
  QCoreApplication::processEvents();

  const Run run = feed(app, wizard, bytes, static_cast<int>(chunks));
  if (wizard.logBox()->view()->shownLength() != bytes) {
    std::fprintf(stderr, "log bench: the log box shows %lld characters, not %lld\n",
                 static_cast<long long>(wizard.logBox()->view()->shownLength()), bytes);
    return 1;
  }
  std::printf("%.3f %.3f %.3f\n", run.totalNs / 1e6, run.longestNs / 1e6, run.longestCpuNs / 1e6);
  return 0;
}
