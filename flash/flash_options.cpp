/*
 * Turns the command line into a FlashOptions, or throws a UsageError for the first thing found
 * wrong. parseFlashOptions works in two passes: a loop reads each option with its value and checks
 * it by itself, then the combinations are checked once everything has been read. The order of the
 * options therefore matters only for the list of ports and for which error is met first. The help
 * text is a constant and has to be changed along with the parser.
 */
#include "flash_options.h"

#include <algorithm>

namespace nemora::flash {

namespace {

// Options that take a value, as "--port NAME" or "--port=NAME".
const QStringList kValueOptions = {QStringLiteral("--port"), QStringLiteral("--count"),
                                   QStringLiteral("--record")};
// An option listed here also needs its branch in parseFlashOptions; without one it would be
// accepted and do nothing.
const QStringList kFlags = {QStringLiteral("--help"), QStringLiteral("--version"),
                            QStringLiteral("--list"), QStringLiteral("--watch"),
                            QStringLiteral("--json"), QStringLiteral("--debug")};

// Called only for the options in kValueOptions, so whatever is neither --port nor --count is taken
// to be --record.
QString needsValue(const QString& option) {
  if (option == QStringLiteral("--port")) return QStringLiteral("--port needs a port name");
  if (option == QStringLiteral("--count")) return QStringLiteral("--count needs a number");
  return QStringLiteral("--record needs a file name");
}

int positiveCount(const QString& text) {
  bool ok = false;
  const int count = text.toInt(&ok);
  // toInt takes a sign and surrounding blanks; a count is digits alone.
  const bool digitsOnly = !text.isEmpty() && std::all_of(text.begin(), text.end(), [](QChar c) {
    return c >= u'0' && c <= u'9';
  });
  // Refuses "0" and "+5", and also "3000000000", where toInt fails because the number does not fit
  // an int; "007" passes and gives 7.
  if (!ok || !digitsOnly || count < 1) {
    throw UsageError(QStringLiteral("--count needs a positive whole number, not \"%1\"").arg(text));
  }
  return count;
}

}  // namespace

FlashOptions parseFlashOptions(const QStringList& arguments) {
  FlashOptions options;
  bool help = false, version = false, list = false, watch = false;
  // Only the --list check reads this, to tell an option that was typed from one left at its
  // default.
  QStringList given;  // the options in the order given, once each
  for (qsizetype i = 0; i < arguments.size(); ++i) {
    const QString& argument = arguments.at(i);
    QString option = argument;
    std::optional<QString> value;
    if (argument.startsWith(QStringLiteral("--"))) {
      // The first equals sign splits, so "--port=a=b" gives the value "a=b"; "--port=" gives an
      // empty value, which is refused below rather than filled from the next argument.
      const qsizetype equals = argument.indexOf(u'=');
      if (equals > 0) {
        option = argument.left(equals);
        value = argument.mid(equals + 1);
      }
    }
    if (kValueOptions.contains(option)) {
      if (!value) {
        // A following option is not a value: "--port --json" lacks the name.
        if (i + 1 < arguments.size() && !arguments.at(i + 1).startsWith(QStringLiteral("--"))) {
          // Advancing i consumes the value, so that the loop does not read it as an argument. Only
          // two leading dashes mark an option here: "-x" is taken as a value, and a value such as
          // "--x" needs the "--port=--x" form.
          value = arguments.at(++i);
        }
      }
      if (!value || value->isEmpty()) throw UsageError(needsValue(option));
    } else if (kFlags.contains(option)) {
      if (value) throw UsageError(QStringLiteral("%1 takes no value").arg(option));
    } else if (argument.startsWith(u'-') && argument.size() > 1) {
      throw UsageError(QStringLiteral("unknown option %1").arg(argument));
    } else {
      throw UsageError(QStringLiteral("unexpected argument \"%1\"").arg(argument));
    }

    if (option == QStringLiteral("--port")) {
      if (options.ports.contains(*value)) {
        // Two uploaders on one port must never happen.
        throw UsageError(QStringLiteral("--port %1 is given twice").arg(*value));
      }
      options.ports << *value;
    } else if (option == QStringLiteral("--count")) {
      if (options.count) throw UsageError(QStringLiteral("--count is given twice"));
      options.count = positiveCount(*value);
    } else if (option == QStringLiteral("--record")) {
      if (options.recordPath) throw UsageError(QStringLiteral("--record is given twice"));
      options.recordPath = *value;
    } else if (option == QStringLiteral("--help")) {
      help = true;
    } else if (option == QStringLiteral("--version")) {
      version = true;
    } else if (option == QStringLiteral("--list")) {
      list = true;
    } else if (option == QStringLiteral("--watch")) {
      watch = true;
    } else if (option == QStringLiteral("--json")) {
      options.json = true;
    } else if (option == QStringLiteral("--debug")) {
      options.debug = true;
    }
    if (!given.contains(option)) given << option;
  }

  // Asking for help or the version is never wrong.
  if (help) return FlashOptions{};
  // Both early returns come after the loop, so they skip only the combination checks: "--help
  // --list --watch" gives the help, while an unknown option has already thrown.
  if (version) {
    options.mode = FlashMode::Version;
    return options;
  }
  const bool ports = !options.ports.isEmpty();
  if (ports && watch)
    throw UsageError(QStringLiteral("--port and --watch cannot be used together"));
  // --port with --watch was refused just above, so at most one of them is set and the message
  // names the right one.
  if (list && (ports || watch)) {
    throw UsageError(QStringLiteral("--list cannot be used with %1")
                         .arg(ports ? QStringLiteral("--port") : QStringLiteral("--watch")));
  }
  if (!list && !ports && !watch) {
    throw UsageError(QStringLiteral("one of --list, --port NAME or --watch is needed"));
  }
  // This also refuses "--list --count 3", since --list cannot be combined with --watch.
  if (options.count && !watch) throw UsageError(QStringLiteral("--count needs --watch"));
  if (list) {
    // Both belong to a run that writes; --debug is not among them, so it may go with --list.
    for (const QString& write : {QStringLiteral("--json"), QStringLiteral("--record")}) {
      if (given.contains(write)) {
        throw UsageError(QStringLiteral("--list cannot be used with %1").arg(write));
      }
    }
    options.mode = FlashMode::List;
  } else {
    // Exactly one of the three modes is left by now, so without --port it is --watch.
    options.mode = ports ? FlashMode::Ports : FlashMode::Watch;
  }
  return options;
}

QString usageText() {
  return QStringLiteral(
      "Usage: nemora01-flash --list\n"
      "       nemora01-flash --port NAME [--port NAME ...] [OPTIONS]\n"
      "       nemora01-flash --watch [--count N] [OPTIONS]\n"
      "\n"
      "Writes the Nemora01 firmware that this updater carries into many devices at once.\n"
      "\n"
      "  --list          print the serial ports present, one to a line\n"
      "  --port NAME     write the device on port NAME; give it once for each port,\n"
      "                  and all of them are written at the same time\n"
      "  --watch         write every port that appears from now on, as soon as it\n"
      "                  appears; a port is written again once it has gone and come back\n"
      "  --count N       with --watch: end after N devices\n"
      "  --json          print one JSON object per line for each event\n"
      "  --record FILE   append a CSV line per device to FILE\n"
      "  --debug         print the updater's DEBUG lines on standard error\n"
      "  --help          print this help\n"
      "  --version       print the version\n"
      "\n"
      "Exit status: 0 every device was written, 1 at least one write failed,\n"
      "2 bad usage, 3 nothing could be prepared.\n");
}

}  // namespace nemora::flash
