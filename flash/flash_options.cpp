#include "flash_options.h"

#include <QCommandLineOption>
#include <QCommandLineParser>
#include <algorithm>
#include <vector>

#include "record_report.h"

namespace nemora::flash {

namespace {

struct OptionText {
  QString name;
  // The value's name in the help; empty for a flag.
  QString value;
  QString help;
};

// The options in the order the help lists them.
const std::vector<OptionText>& optionTexts() {
  static const std::vector<OptionText> texts{
      {QStringLiteral("list"), {}, QStringLiteral("print the serial ports present, one to a line")},
      {QStringLiteral("port"), QStringLiteral("NAME"),
       QStringLiteral("write the device on port NAME; give it once for each port,\n"
                      "and all of them are written at the same time")},
      {QStringLiteral("watch"),
       {},
       QStringLiteral("write every port that appears from now on, as soon as it\n"
                      "appears; a port is written again once it has gone and come back")},
      {QStringLiteral("count"), QStringLiteral("N"),
       QStringLiteral("with --watch: end once N devices have been written; a failed\n"
                      "attempt does not count")},
      {QStringLiteral("no-verify"),
       {},
       QStringLiteral("do not read each device back after its write to compare it\n"
                      "with the firmware (by default every write is verified)")},
      {QStringLiteral("json"), {}, QStringLiteral("print one JSON object per line for each event")},
      {QStringLiteral("record"), QStringLiteral("FILE"),
       QStringLiteral("append a CSV line per write to FILE (see RECORD below)")},
      {QStringLiteral("operator"), QStringLiteral("NAME"),
       QStringLiteral("who writes the devices, for the record (default: empty)")},
      {QStringLiteral("station"), QStringLiteral("NAME"),
       QStringLiteral("where they are written, for the record (default: the host name)")},
      {QStringLiteral("debug"),
       {},
       QStringLiteral("print the updater's DEBUG lines on standard error")},
      {QStringLiteral("help"), {}, QStringLiteral("print this help")},
      {QStringLiteral("version"),
       {},
       QStringLiteral("print the version, and that of the firmware it carries")},
  };
  return texts;
}

const OptionText* optionText(QStringView name) {
  for (const OptionText& text : optionTexts()) {
    if (text.name == name) return &text;
  }
  return nullptr;
}

QString needsValue(const QString& name) {
  if (name == u"port") return QStringLiteral("--port needs a port name");
  if (name == u"count") return QStringLiteral("--count needs a number");
  if (name == u"record") return QStringLiteral("--record needs a file name");
  return QStringLiteral("--%1 needs a name").arg(name);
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

// The parser takes the argument after an option that needs a value as its
// value, whatever it is, and tells its errors in words of its own. Every
// argument that it would misread or word so is found here first, in the
// order given, so that the message names it as the user wrote it.
void checkBeforeParsing(const QStringList& arguments) {
  for (qsizetype i = 0; i < arguments.size(); ++i) {
    const QString& argument = arguments.at(i);
    // What follows is an argument of no option, which the parser reports.
    if (argument == u"--") return;
    if (!argument.startsWith(u'-') || argument.size() == 1) continue;
    if (!argument.startsWith(QStringLiteral("--"))) {
      throw UsageError(QStringLiteral("unknown option %1").arg(argument));
    }
    const qsizetype equals = argument.indexOf(u'=');
    const QString name = argument.mid(2, equals < 0 ? -1 : equals - 2);
    const OptionText* text = optionText(name);
    if (!text) throw UsageError(QStringLiteral("unknown option %1").arg(argument));
    if (text->value.isEmpty()) {
      if (equals >= 0) throw UsageError(QStringLiteral("--%1 takes no value").arg(name));
      continue;
    }
    if (equals >= 0) continue;
    // "--port --json" lacks the name: an option is no value.
    if (i + 1 >= arguments.size() || arguments.at(i + 1).startsWith(QStringLiteral("--"))) {
      throw UsageError(needsValue(name));
    }
    ++i;
  }
}

// The one value of an option that may be given once.
std::optional<QString> singleValue(const QCommandLineParser& parser, const QString& name) {
  const QStringList values = parser.values(name);
  if (values.isEmpty()) return std::nullopt;
  if (values.size() > 1) throw UsageError(QStringLiteral("--%1 is given twice").arg(name));
  if (values.first().isEmpty()) throw UsageError(needsValue(name));
  return values.first();
}

}  // namespace

FlashOptions parseFlashOptions(const QStringList& arguments) {
  checkBeforeParsing(arguments);
  QCommandLineParser parser;
  for (const OptionText& text : optionTexts()) {
    parser.addOption(QCommandLineOption(text.name, text.help, text.value));
  }
  // The parser skips the program's name.
  if (!parser.parse(QStringList{QStringLiteral("nemora01-flash")} + arguments)) {
    throw UsageError(parser.errorText());
  }
  if (const QStringList extra = parser.positionalArguments(); !extra.isEmpty()) {
    throw UsageError(QStringLiteral("unexpected argument \"%1\"").arg(extra.first()));
  }

  FlashOptions options;
  for (const QString& port : parser.values(QStringLiteral("port"))) {
    if (port.isEmpty()) throw UsageError(needsValue(QStringLiteral("port")));
    // Two uploaders on one port must never happen.
    if (options.ports.contains(port)) {
      throw UsageError(QStringLiteral("--port %1 is given twice").arg(port));
    }
    options.ports << port;
  }
  if (const auto count = singleValue(parser, QStringLiteral("count"))) {
    options.count = positiveCount(*count);
  }
  options.recordPath = singleValue(parser, QStringLiteral("record"));
  options.operatorName = singleValue(parser, QStringLiteral("operator")).value_or(QString());
  options.station = singleValue(parser, QStringLiteral("station"));
  options.json = parser.isSet(QStringLiteral("json"));
  options.debug = parser.isSet(QStringLiteral("debug"));
  options.verify = !parser.isSet(QStringLiteral("no-verify"));

  // Asking for help or the version is never wrong.
  if (parser.isSet(QStringLiteral("help"))) return FlashOptions{};
  if (parser.isSet(QStringLiteral("version"))) {
    options.mode = FlashMode::Version;
    return options;
  }
  const bool list = parser.isSet(QStringLiteral("list"));
  const bool watch = parser.isSet(QStringLiteral("watch"));
  const bool ports = !options.ports.isEmpty();
  if (ports && watch)
    throw UsageError(QStringLiteral("--port and --watch cannot be used together"));
  if (list && (ports || watch)) {
    throw UsageError(QStringLiteral("--list cannot be used with %1")
                         .arg(ports ? QStringLiteral("--port") : QStringLiteral("--watch")));
  }
  if (!list && !ports && !watch) {
    throw UsageError(QStringLiteral("one of --list, --port NAME or --watch is needed"));
  }
  if (options.count && !watch) throw UsageError(QStringLiteral("--count needs --watch"));
  if (list) {
    // What only a write uses has no place beside --list.
    for (const QString& write :
         {QStringLiteral("json"), QStringLiteral("record"), QStringLiteral("operator"),
          QStringLiteral("station"), QStringLiteral("no-verify")}) {
      if (parser.isSet(write)) {
        throw UsageError(QStringLiteral("--list cannot be used with --%1").arg(write));
      }
    }
    options.mode = FlashMode::List;
  } else {
    options.mode = ports ? FlashMode::Ports : FlashMode::Watch;
  }
  return options;
}

QString usageText() {
  QString text = QStringLiteral(
      "Usage: nemora01-flash --list\n"
      "       nemora01-flash --port NAME [--port NAME ...] [OPTIONS]\n"
      "       nemora01-flash --watch [--count N] [OPTIONS]\n"
      "\n"
      "Writes the Nemora01 firmware that this updater carries into many devices at once.\n"
      "\n");
  constexpr int kHelpColumn = 20;
  for (const OptionText& option : optionTexts()) {
    QString names = QStringLiteral("  --") + option.name;
    if (!option.value.isEmpty()) names += u' ' + option.value;
    const QStringList lines = option.help.split(u'\n');
    text += names.leftJustified(kHelpColumn - 1) + u' ' + lines.first() + u'\n';
    for (const QString& line : lines.mid(1)) text += QString(kHelpColumn, u' ') + line + u'\n';
  }
  text += QStringLiteral("\nRECORD: a CSV line per write, with a header line in a new file:\n");
  for (const RecordColumn& column : recordColumns()) {
    text += (QStringLiteral("  ") + column.name).leftJustified(kHelpColumn - 1) + u' ' +
            column.help + u'\n';
  }
  text += QStringLiteral(
      "A record whose header differs is not appended to.\n"
      "\n"
      "Exit status: 0 every device was written (--watch --count N: N devices;\n"
      "--watch alone: the last write on every port succeeded), 1 at least one write\n"
      "failed (a device read back with other bytes than the firmware among them),\n"
      "2 bad usage, 3 nothing could be prepared (a record with other columns among\n"
      "it), 4 stopped before the count was reached.\n");
  return text;
}

}  // namespace nemora::flash
