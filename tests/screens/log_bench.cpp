// Feeds a long uploader log to the wizard's log box, one chunk per turn of the
// event loop as the flashing job delivers it, with the details switch on.
// Prints the total time, the longest single event dispatch (the longest the
// window could not react) and the growth from 1 MB to 10 MB.
#include <QApplication>
#include <QElapsedTimer>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <vector>

#include "application_font.h"
#include "log_box.h"
#include "log_view.h"
#include "my_stateful_widget.h"
#include "process_values.h"

using namespace nemora;

namespace {

// Times every event dispatched from the event loop itself.
class TimedApplication : public QApplication {
 public:
  using QApplication::QApplication;

  bool notify(QObject* receiver, QEvent* event) override {
    if (depth_ > 0) return QApplication::notify(receiver, event);
    ++depth_;
    QElapsedTimer timer;
    timer.start();
    const bool handled = QApplication::notify(receiver, event);
    if (measuring_) longest_ = std::max(longest_, timer.nsecsElapsed());
    --depth_;
    return handled;
  }

  void startMeasuring() {
    longest_ = 0;
    measuring_ = true;
  }
  qint64 stopMeasuring() {
    measuring_ = false;
    return longest_;
  }

 private:
  int depth_ = 0;
  bool measuring_ = false;
  qint64 longest_ = 0;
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
};

Run feed(TimedApplication& app, MyStatefulWidget& wizard, qsizetype bytes, int chunks) {
  const QString text = uploaderText(bytes);
  const qsizetype chunk = bytes / chunks;
  processValues().uploadLog.clear();
  wizard.wizardState().setState([](WizardState&) {});
  // Emptying the previous round's log is not part of the measurement.
  while (wizard.logBox()->view()->shownLength() != 0) {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
  }

  QEventLoop loop;
  qsizetype offset = 0;
  std::function<void()> next = [&] {
    const qsizetype length = std::min(chunk, text.size() - offset);
    processValues().uploadLog += QStringView(text).mid(offset, length);
    offset += length;
    // The job requests a redraw for each chunk it appends.
    wizard.wizardState().setState([](WizardState&) {});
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
  const qint64 longest = app.stopMeasuring();
  return {totalNs, longest};
}

}  // namespace

int main(int argc, char** argv) {
  TimedApplication app(argc, argv);
  applyApplicationFont(app);
  WizardOperations operations;
  MyStatefulWidget wizard(std::move(operations),
                          tessel::AssetBundle(QStringLiteral(NEMORA_SOURCE_DIR)));
  wizard.wizardState().setState([](WizardState& s) {
    s.currentStep = 4;
    s.writeHeaderText = QStringLiteral("書き込み中");
    s.showDetails = true;
  });
  wizard.resize(900, 750);
  wizard.show();
  QCoreApplication::processEvents();

  // A single run of each size is at the mercy of whatever else the machine
  // does; alternate the sizes and take the median of each.
  constexpr qsizetype kMegabyte = 1000 * 1000;
  const int rounds = qMax(1, qEnvironmentVariableIntValue("ROUNDS") ?: 3);
  std::vector<double> smallRuns, largeRuns;
  qint64 longestSmall = 0, longest = 0;
  for (int round = 0; round < rounds; ++round) {
    const Run small = feed(app, wizard, kMegabyte, 10'000);
    const Run large = feed(app, wizard, 10 * kMegabyte, 100'000);
    smallRuns.push_back(small.totalNs / 1e6);
    largeRuns.push_back(large.totalNs / 1e6);
    longestSmall = std::max(longestSmall, small.longestNs);
    longest = std::max({longest, small.longestNs, large.longestNs});
    std::printf("  round %d: 1 MB %9.1f ms (stall %6.2f ms), 10 MB %9.1f ms (stall %6.2f ms)\n",
                round + 1, smallRuns.back(), small.longestNs / 1e6, largeRuns.back(),
                large.longestNs / 1e6);
  }
  const auto median = [](std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const size_t middle = values.size() / 2;
    return values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
  };
  const double smallMs = median(smallRuns);
  const double largeMs = median(largeRuns);
  std::printf("log box, 100-byte chunks, switch on, medians of %d alternating rounds\n", rounds);
  std::printf("  1 MB  in  10,000 chunks: total %9.1f ms, longest stall %6.2f ms\n", smallMs,
              longestSmall / 1e6);
  std::printf("  10 MB in 100,000 chunks: total %9.1f ms, longest stall %6.2f ms\n", largeMs,
              longest / 1e6);
  std::printf("  growth 10 MB / 1 MB: %.2fx (goal <= 11x); longest stall goal <= 50 ms\n",
              largeMs / smallMs);
  const bool ok = largeMs / smallMs <= 11.0 && longest <= 50'000'000;
  std::printf("  %s\n", ok ? "goals met" : "GOALS MISSED");
  return 0;
}
