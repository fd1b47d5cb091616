// nemora01-flash: the command-line updater for service desks and production
// lines, which writes the firmware that the wizard carries into many
// Nemora01 at once. It needs no display: the wizard's work without its
// screens and without the UI engine.
#ifdef _WIN32
#include <windows.h>
#endif

#include <QCoreApplication>
#include <QSysInfo>
#include <QTimer>
#include <QUuid>
#include <algorithm>
#include <exception>
#include <memory>
#include <optional>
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
#include "session_end.h"
#include "stop_signals.h"
#include "terminal_report.h"
#include "version_gate.h"

namespace {

using namespace nemora::flash;

// The exit codes.
constexpr int kAllWritten = 0;
constexpr int kSomeFailed = 1;
constexpr int kBadUsage = 2;
constexpr int kNotPrepared = 3;
constexpr int kStoppedBeforeCount = 4;

void complain(const QString& message) {
  writeErr(QByteArray("nemora01-flash: ") + message.toUtf8() + '\n');
}

int badUsage(const UsageError& error) {
  complain(QString::fromUtf8(error.what()));
  writeErr("Try 'nemora01-flash --help'.\n");
  return kBadUsage;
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
  void presentAtStart(const QStringList& ports) override {
    for (const auto& report : reports_) report->presentAtStart(ports);
  }
  void watching(const WatchStatus& status) override {
    for (const auto& report : reports_) report->watching(status);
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
  if (ports.isEmpty()) {
    // Standard output stays a list that a script may read: an empty one.
    complain(noPortsText());
    return kAllWritten;
  }
  QByteArray text;
  for (const QString& port : ports) text += port.toUtf8() + '\n';
  writeOut(text);
  return kAllWritten;
}

// The ports asked for as the serial library lists them. A name that it
// does not list is a mistake in the command line, told before anything is
// prepared or recorded. Throws UsageError, and PreparationError when the
// ports cannot be listed.
QStringList knownPorts(const QStringList& asked) {
  QStringList present;
  try {
    present = nemora::listPortNames();
  } catch (const std::exception& error) {
    throw PreparationError(QStringLiteral("The serial ports cannot be listed: ") +
                           QString::fromUtf8(error.what()));
  }
#ifdef Q_OS_WIN
  // Windows' port names are the same in any case; the watch of a port
  // compares with the list's spelling.
  constexpr Qt::CaseSensitivity kNameCase = Qt::CaseInsensitive;
#else
  constexpr Qt::CaseSensitivity kNameCase = Qt::CaseSensitive;
#endif
  QStringList known;
  for (const QString& port : asked) {
    const auto found = std::find_if(present.begin(), present.end(), [&](const QString& name) {
      return name.compare(port, kNameCase) == 0;
    });
    if (found == present.end()) {
      throw UsageError(QStringLiteral("--port %1: there is no such serial port (%2)")
                           .arg(port, present.isEmpty() ? QStringLiteral("none is present")
                                                        : QStringLiteral("present: ") +
                                                              present.join(QStringLiteral(", "))));
    }
    if (known.contains(*found)) {
      throw UsageError(QStringLiteral("--port %1 is given twice").arg(*found));
    }
    known << *found;
  }
  return known;
}

RunFacts runFacts(const FlashOptions& options) {
  return RunFacts{options.operatorName, options.station.value_or(QSysInfo::machineHostName()),
                  QStringLiteral(NEMORA_VERSION),
                  QUuid::createUuid().toString(QUuid::WithoutBraces)};
}

// The exit code of a run that a stop request ended before its count.
int stoppedBeforeCount(const FlashOptions& options, int written, const QString& name) {
  complain(QStringLiteral("Stopped by %1 with %2 of %3 written")
               .arg(name)
               .arg(written)
               .arg(*options.count));
  return kStoppedBeforeCount;
}

int flash(FlashOptions options) {
  try {
    if (options.mode == FlashMode::Ports) options.ports = knownPorts(options.ports);
  } catch (const UsageError& error) {
    return badUsage(error);
  } catch (const PreparationError& error) {
    complain(QString::fromUtf8(error.what()));
    return kNotPrepared;
  }
  const bool watching = options.mode == FlashMode::Watch;
  StopSignals stops;
  PreparedRun prepared;
  Reports reports;
  if (options.json) {
    reports.add(std::make_unique<JsonReport>());
  } else if (standardOutputIsTerminal()) {
    reports.add(std::make_unique<TerminalReport>(nemora::firmwareVersion().value_or(QString())));
  } else {
    reports.add(std::make_unique<LineReport>());
  }
  try {
    prepared = prepareRun(
        QCoreApplication::applicationDirPath() + QStringLiteral("/data/tessel_assets"), stops);
    if (options.recordPath) {
      reports.add(std::make_unique<RecordReport>(*options.recordPath, prepared.firmware,
                                                 runFacts(options)));
    }
  } catch (const PreparationInterrupted& name) {
    complain(QStringLiteral("Stopped by %1 before any write").arg(QString::fromUtf8(name.what())));
    // The ports that were asked for were not written.
    const RunSummary summary{0, static_cast<int>(options.ports.size()), watching, !options.verify};
    reports.summary(summary);
    if (watching && options.count) return kStoppedBeforeCount;
    return summary.failed ? kSomeFailed : kAllWritten;
  } catch (const std::exception& error) {
    // A record file that cannot be opened, or that has other columns, too.
    complain(QString::fromUtf8(error.what()));
    return kNotPrepared;
  }
  RunSummary summary;
  bool countReached = false;
  bool lastWriteFailedSomewhere = false;
  bool closed = false;
  // Every uploader has ended: the plain files go before the summary says so.
  const auto close = [&](const RunSummary& ended) {
    if (closed) return;
    closed = true;
    prepared.payloads->release();
    reports.summary(ended);
  };
  {
    // Goes after the run, whose end still tells it that the writes ended.
    std::optional<SessionEnd> sessionEnd;
    FlashRun run(prepared.layout, prepared.staged, prepared.firmwarePath, nemora::listPortNames,
                 reports, options.verify);
    const auto stopRun = [&run](const QString& name) {
      run.stop(QStringLiteral("Stopped by %1 before the write ended.").arg(name));
    };
    QObject::connect(&stops, &StopSignals::stopRequested, &run, stopRun);
    // The process may be ended as soon as the notice returns: everything
    // that a run does at its end is done inside it, the lock's release too,
    // so that the next run finds nothing to clean up.
    sessionEnd.emplace([&] {
      const QString name = QStringLiteral("the session's end");
      stops.arrived(name);
      stopRun(name);
      close(run.summary());
      prepared.lock.reset();
    });
    QObject::connect(&run, &FlashRun::writingChanged, &run,
                     [&sessionEnd](bool writing) { sessionEnd->setWriting(writing); });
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
    countReached = run.countReached();
    lastWriteFailedSomewhere = run.lastWriteFailedSomewhere();
  }
  close(summary);
  stops.runEnded();
  if (!watching) return summary.failed > 0 ? kSomeFailed : kAllWritten;
  // --watch counts devices: what failed on the way does not matter once
  // they have been written.
  if (options.count) {
    return countReached ? kAllWritten
                        : stoppedBeforeCount(options, summary.written, stops.requested());
  }
  return lastWriteFailedSomewhere ? kSomeFailed : kAllWritten;
}

}  // namespace

int main(int argc, char** argv) {
#ifdef _WIN32
  // Libraries come from the program's folder and the system's only, never
  // from the current folder or PATH, where anyone could plant one.
  SetDefaultDllDirectories(LOAD_LIBRARY_SEARCH_DEFAULT_DIRS);
#endif
  QCoreApplication application(argc, argv);
  // Made before anything changes the console, so that every return from
  // here puts it back.
  const ConsoleRestore console;
  // Standard output is for the reports; the work's DEBUG lines are wanted
  // only on request.
  nemora::setDiagnosticsOutput(nemora::DiagnosticsOutput::Discarded);
  FlashOptions options;
  try {
    options = parseFlashOptions(QCoreApplication::arguments().mid(1));
  } catch (const UsageError& error) {
    return badUsage(error);
  }
  if (options.debug) nemora::setDiagnosticsOutput(nemora::DiagnosticsOutput::StandardError);
  switch (options.mode) {
    case FlashMode::Help:
      writeOut(usageText().toUtf8());
      return kAllWritten;
    case FlashMode::Version:
      writeOut(QStringLiteral("nemora01-flash %1 (firmware %2)\n")
                   .arg(QStringLiteral(NEMORA_VERSION),
                        nemora::firmwareVersion().value_or(QStringLiteral("unknown")))
                   .toUtf8());
      return kAllWritten;
    case FlashMode::List:
      return listPorts();
    case FlashMode::Ports:
    case FlashMode::Watch:
      break;
  }
  return flash(options);
}
