// The simulated Nemora01 stands in for the device on a pseudo-terminal, so it is a Linux/POSIX
// tool only.
#include <QApplication>
#include <QCoreApplication>
#include <QTextStream>
#include <cstdio>
#include <exception>
#include <memory>

#include "cable_window.h"
#include "signal_bridge.h"
#include "sim_options.h"
#include "simulator.h"

namespace {

QStringList commandLine(int argc, char** argv) {
  QStringList arguments;
  for (int i = 0; i < argc; ++i) arguments << QString::fromLocal8Bit(argv[i]);
  return arguments;
}

int run(QCoreApplication& app, const SimOptions& options) {
  SignalBridge bridge;
  Simulator simulator(options);
  QObject::connect(&simulator, &Simulator::reported, [](const QString& line) {
    // Scripts read these lines as they come, so they must not wait in a buffer.
    std::fprintf(stdout, "nemora_sim: %s\n", qPrintable(line));
    std::fflush(stdout);
  });
  QObject::connect(&bridge, &SignalBridge::plugRequested, &simulator,
                   [&] { simulator.setPlugged(true); });
  QObject::connect(&bridge, &SignalBridge::unplugRequested, &simulator,
                   [&] { simulator.setPlugged(false); });
  QObject::connect(&bridge, &SignalBridge::terminateRequested, &app, &QCoreApplication::quit);
  QObject::connect(&app, &QCoreApplication::aboutToQuit, &simulator, &Simulator::shutdown);
  simulator.start();

  std::unique_ptr<CableWindow> window;
  if (options.window) {
    window = std::make_unique<CableWindow>(simulator);
    window->show();
  }
  return QCoreApplication::exec();
}

}  // namespace

int main(int argc, char** argv) {
  const QStringList arguments = commandLine(argc, argv);
  // qApp would claim a QApplication even when there is none, so the object is passed around.
  std::unique_ptr<QCoreApplication> app;
  if (wantsWindow(arguments))
    app = std::make_unique<QApplication>(argc, argv);
  else
    app = std::make_unique<QCoreApplication>(argc, argv);
  try {
    const ParsedOptions parsed =
        parseSimOptions(arguments, qEnvironmentVariable("NEMORA_SIM_PORTS_FILE"));
    if (parsed.helpShown) return 0;
    return run(*app, parsed.options);
  } catch (const std::exception& error) {
    std::fprintf(stderr, "nemora_sim: %s\n", error.what());
    return 2;
  }
}
