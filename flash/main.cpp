// nemora01-flash: the command-line updater for service desks and production
// lines, which writes the firmware that the wizard carries into many
// Nemora01 at once. It needs no display: the wizard's work without its
// screens and without the UI engine.
#ifdef _WIN32
#include <windows.h>
#endif

#include <QCoreApplication>
#include <QTimer>
#include <exception>
#include <memory>
#include <vector>

#include "console.h"
#include "diagnostics.h"
#include "file_system_error.h"
#include "flash_options.h"
#include "flash_run.h"
#include "json_report.h"
#include "line_report.h"
#include "record_report.h"
#include "report_text.h"
#include "run_preparation.h"
#include "serial_ports.h"
#include "stop_signals.h"
#include "terminal_report.h"

namespace {

using namespace nemora::flash;

// The exit codes.
constexpr int kAllWritten = 0;
constexpr int kSomeFailed = 1;
constexpr int kBadUsage = 2;
constexpr int kNotPrepared = 3;

void complain(const QString& message) {
  writeErr(QByteArray("nemora01-flash: ") + message.toUtf8() + '\n');
}

// Hands every event to each of the reports.
class Reports : public RunReport {
 public:
  void add(std::unique_ptr<RunReport> report) { reports_.push_back(std::move(report)); }
  void deviceEvent(const DeviceEvent& event) override {
    for (const auto& report : reports_) report->deviceEvent(event);
  }
  void summary(const RunSummary& summary) override {
    for (const auto& report : reports_) report->summary(summary);
  }

 private:
  std::vector<std::unique_ptr<RunReport>> reports_;
};

int listPorts() {
  QStringList ports;
  try {
    ports = nemora::listPortNames();
  } catch (const std::exception& error) {
    complain(QStringLiteral("The serial ports cannot be listed: ") +
             QString::fromUtf8(error.what()));
    return kNotPrepared;
  }
  QByteArray text;
  for (const QString& port : ports) text += port.toUtf8() + '\n';
  writeOut(text);
  return kAllWritten;
}

int flash(const FlashOptions& options) {
  StopSignals stops;
  PreparedRun prepared;
  Reports reports;
  if (options.json) {
    reports.add(std::make_unique<JsonReport>());
  } else if (standardOutputIsTerminal()) {
    reports.add(std::make_unique<TerminalReport>());
  } else {
    reports.add(std::make_unique<LineReport>());
  }
  try {
    prepared = prepareRun(
        QCoreApplication::applicationDirPath() + QStringLiteral("/data/tessel_assets"), stops);
    if (options.recordPath) {
      reports.add(std::make_unique<RecordReport>(*options.recordPath, prepared.firmware));
    }
  } catch (const PreparationInterrupted& name) {
    complain(QStringLiteral("Stopped by %1 before any write").arg(QString::fromUtf8(name.what())));
    // The ports that were asked for were not written.
    const RunSummary summary{0, static_cast<int>(options.ports.size())};
    reports.summary(summary);
    return summary.failed ? kSomeFailed : kAllWritten;
  } catch (const std::exception& error) {
    // A record file that cannot be opened, too.
    complain(QString::fromUtf8(error.what()));
    return kNotPrepared;
  }
  RunSummary summary;
  {
    FlashRun run(prepared.layout, prepared.staged, prepared.firmwarePath, nemora::listPortNames,
                 reports);
    QObject::connect(&stops, &StopSignals::stopRequested, &run, [&run](const QString& name) {
      run.stop(QStringLiteral("Stopped by %1 before the write ended.").arg(name));
    });
    QObject::connect(&run, &FlashRun::ended, QCoreApplication::instance(), &QCoreApplication::quit,
                     Qt::QueuedConnection);
    // Inside the event loop, so that a run that ends at once still ends it.
    QTimer::singleShot(0, &run, [&] {
      if (options.mode == FlashMode::Ports) {
        run.writePorts(options.ports, prepared.ports);
      } else {
        run.watch(prepared.ports, options.count);
      }
    });
    QCoreApplication::exec();
    summary = run.summary();
  }
  // Every uploader has ended: the plain files go before the summary says so.
  prepared.payloads->release();
  reports.summary(summary);
  stops.runEnded();
  return summary.failed > 0 ? kSomeFailed : kAllWritten;
}

}  // namespace

int main(int argc, char** argv) {
#ifdef _WIN32
  // Libraries come from the program's folder and the system's only, never
  // from the current folder or PATH, where anyone could plant one.
  SetDefaultDllDirectories(LOAD_LIBRARY_SEARCH_DEFAULT_DIRS);
#endif
  QCoreApplication application(argc, argv);
  // Standard output is for the reports; the work's DEBUG lines are wanted
  // only on request.
  nemora::setDiagnosticsOutput(nemora::DiagnosticsOutput::Discarded);
  FlashOptions options;
  try {
    options = parseFlashOptions(QCoreApplication::arguments().mid(1));
  } catch (const UsageError& error) {
    complain(QString::fromUtf8(error.what()));
    writeErr("Try 'nemora01-flash --help'.\n");
    return kBadUsage;
  }
  if (options.debug) nemora::setDiagnosticsOutput(nemora::DiagnosticsOutput::StandardError);
  switch (options.mode) {
    case FlashMode::Help:
      writeOut(usageText().toUtf8());
      return kAllWritten;
    case FlashMode::Version:
      writeOut(QByteArray("nemora01-flash ") + NEMORA_VERSION + '\n');
      return kAllWritten;
    case FlashMode::List:
      return listPorts();
    case FlashMode::Ports:
    case FlashMode::Watch:
      break;
  }
  return flash(options);
}
