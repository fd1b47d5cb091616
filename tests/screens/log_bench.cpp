// Feeds a long uploader log to the wizard's log box, one chunk per turn of the
// event loop as the flashing job delivers it, with the details switch on.
// Prints the total time, the longest single event dispatch (the longest the
// window could not react) and the growth from 1 MB to 10 MB.
#include <QApplication>
#include <QElapsedTimer>
#include <QTimer>
#include <cstdio>

#include "application_font.h"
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
  QCoreApplication::processEvents();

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

  constexpr qsizetype kMegabyte = 1000 * 1000;
  const Run small = feed(app, wizard, kMegabyte, 10'000);
  const Run large = feed(app, wizard, 10 * kMegabyte, 100'000);

  const double smallMs = small.totalNs / 1e6;
  const double largeMs = large.totalNs / 1e6;
  std::printf("log box, 100-byte chunks, switch on\n");
  std::printf("  1 MB  in  10,000 chunks: total %9.1f ms, longest stall %6.2f ms\n", smallMs,
              small.longestNs / 1e6);
  std::printf("  10 MB in 100,000 chunks: total %9.1f ms, longest stall %6.2f ms\n", largeMs,
              large.longestNs / 1e6);
  std::printf("  growth 10 MB / 1 MB: %.2fx (goal <= 11x); longest stall goal <= 50 ms\n",
              largeMs / smallMs);
  const bool ok = largeMs / smallMs <= 11.0 && large.longestNs <= 50'000'000;
  std::printf("  %s\n", ok ? "goals met" : "GOALS MISSED");
  return 0;
}
