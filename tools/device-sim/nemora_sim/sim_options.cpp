/*
 * Turns the command line into a SimOptions value, and answers one question about it beforehand.
 * Control passes through here twice: main calls wantsWindow on the raw arguments to choose the
 * kind of application object, then parseSimOptions does the full parse. Nothing is kept between
 * the two calls, so they agree only because they look for the same option name. Bad input leaves
 * as an exception, which main prints before it exits with code 2.
 */
#include "sim_options.h"

#include <QCommandLineParser>
#include <cstdio>
#include <stdexcept>

namespace {

// Shared by both functions on purpose: if they disagreed, main could build the cable window under
// a plain QCoreApplication, and Qt aborts when a widget is created without a QApplication.
const QString kNoWindow = QStringLiteral("no-window");

// toInt accepts only a whole decimal number, so "0" and "12" pass while "-1", "2x" and an empty
// value throw.
int pageCount(const QCommandLineParser& parser, const QString& name) {
  bool ok = false;
  const int pages = parser.value(name).toInt(&ok);
  if (!ok || pages < 0)
    throw std::runtime_error("--" + name.toStdString() + " needs a page count (0 or more)");
  return pages;
}

}  // namespace

bool wantsWindow(const QStringList& arguments) {
  for (const QString& argument : arguments) {
    // Help only prints text, so it must also work where there is no display.
    if (argument == "--" + kNoWindow || argument == "--help" || argument == "-h" ||
        argument == "-?")
      return false;
  }
  return true;
}

ParsedOptions parseSimOptions(const QStringList& arguments, const QString& environmentPortsFile) {
  QCommandLineParser parser;
  parser.setApplicationDescription(
      "Simulated Nemora01: an Optiboot bootloader for the ATmega3208 (STK500 v1) on a "
      "pseudo-terminal.\n"
      "Control without a window: SIGUSR1 plugs the cable in, SIGUSR2 pulls it out, SIGTERM "
      "saves the flash image and ends the simulator.");
  parser.addHelpOption();
  parser.addOptions({
      {"link", "Create a symbolic link <path> to the port (the port's stable name).", "path"},
      {"port-name",
       "List the port as <name> when the cable is plugged in (default: the link, or the "
       "pseudo-terminal), such as COM5 for a Windows program under Wine that reaches the "
       "link as that COM port.",
       "name"},
      {"image",
       "Write the 32 KiB flash image to <file> whenever the uploader leaves "
       "programming mode or closes the port, and on exit.",
       "file"},
      {"ports-file",
       "State file of the simulated serial library (default: "
       "$NEMORA_SIM_PORTS_FILE).",
       "file"},
      {"plugged", "Start with the cable plugged in."},
      {kNoWindow, "Run without the control window."},
      {"slow", "Pace the answers to the wire time of 115200 baud."},
      {"silent", "Never answer."},
      {"wrong-sync", "Answer 0x6d where the in-sync byte 0x14 belongs (after the first sync)."},
      {"wrong-sync-on-leave", "Answer 0x6d only when the uploader leaves programming mode."},
      {"vanish-after", "Leave the bus when the uploader sends the page after <n> written pages.",
       "n"},
      {"fail-after", "Report every page write after <n> written pages as failed.", "n"},
      {"flip-bit",
       "Store the page sent after <n> written pages with one bit of its data flipped, and "
       "answer as usual.",
       "n"},
  });
  // parse() only reports errors, whereas process() would print them and exit by itself. An unknown
  // option throws here even when --help is given too.
  if (!parser.parse(arguments))
    throw std::runtime_error(parser.errorText().toStdString() + " (see --help)");
  if (!parser.positionalArguments().isEmpty())
    throw std::runtime_error("unexpected argument " +
                             parser.positionalArguments().front().toStdString() + " (see --help)");
  ParsedOptions parsed;
  // Returns before the fault options are read, so "--help --fail-after x" still prints the help.
  if (parser.isSet("help")) {
    std::fputs(qPrintable(parser.helpText()), stdout);
    parsed.helpShown = true;
    return parsed;
  }

  SimOptions& options = parsed.options;
  options.linkPath = parser.value("link");
  options.listedName = parser.value("port-name");
  options.imagePath = parser.value("image");
  // Tests whether the option was given, not whether it has text, so an explicitly empty value also
  // replaces the environment's.
  options.portsFilePath =
      parser.isSet("ports-file") ? parser.value("ports-file") : environmentPortsFile;
  options.startPlugged = parser.isSet("plugged");
  options.window = !parser.isSet(kNoWindow);
  options.slow = parser.isSet("slow");

  // Each fault option below overwrites options.fault, and the count is what keeps a mixture from
  // getting through: "--silent --fail-after 3" leaves FailWrite in place but counts 2 and throws.
  // Repeating one option counts once, and its last value applies.
  int faults = 0;
  if (parser.isSet("silent")) {
    options.fault = {FaultPlan::Kind::Silent, 0};
    ++faults;
  }
  if (parser.isSet("wrong-sync")) {
    options.fault = {FaultPlan::Kind::WrongSync, 0};
    ++faults;
  }
  if (parser.isSet("wrong-sync-on-leave")) {
    options.fault = {FaultPlan::Kind::WrongSyncOnLeave, 0};
    ++faults;
  }
  // The count is of flash pages written in one uploader session. With 2, two pages are stored and
  // the third makes the device vanish; with 0 the first one does.
  if (parser.isSet("vanish-after")) {
    options.fault = {FaultPlan::Kind::Vanish, pageCount(parser, "vanish-after")};
    ++faults;
  }
  if (parser.isSet("fail-after")) {
    options.fault = {FaultPlan::Kind::FailWrite, pageCount(parser, "fail-after")};
    ++faults;
  }
  if (parser.isSet("flip-bit")) {
    options.fault = {FaultPlan::Kind::FlipBit, pageCount(parser, "flip-bit")};
    ++faults;
  }
  if (faults > 1)
    throw std::runtime_error(
        "choose at most one of --silent, --wrong-sync, --wrong-sync-on-leave, --vanish-after, "
        "--fail-after, --flip-bit");
  return parsed;
}
