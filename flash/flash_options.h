// The command line of nemora01-flash.
#pragma once

#include <QString>
#include <QStringList>
#include <optional>
#include <stdexcept>

namespace nemora::flash {

enum class FlashMode {
  Help,     // --help: the usage, and nothing else
  Version,  // --version
  List,     // --list: the serial ports present
  Ports,    // --port NAME ...: those ports, all at once
  Watch,    // --watch: every port that appears from now on
};

struct FlashOptions {
  FlashMode mode = FlashMode::Help;
  // --port, in the order given.
  QStringList ports;
  // --count: --watch ends once this many devices have been written.
  std::optional<int> count;
  bool json = false;
  std::optional<QString> recordPath;
  // --operator: who writes the devices, for the record; empty when not given.
  QString operatorName;
  // --station: where they are written, for the record; the host's name when
  // not given.
  std::optional<QString> station;
  // --debug: the DEBUG lines of the updater's work on standard error.
  bool debug = false;
  // Each write that succeeds is read back and compared with the firmware;
  // off with --no-verify.
  bool verify = true;
};

// A command line that cannot be run; the message names the argument.
class UsageError : public std::runtime_error {
 public:
  explicit UsageError(const QString& message) : std::runtime_error(message.toStdString()) {}
};

// arguments without the program's name. Throws UsageError.
FlashOptions parseFlashOptions(const QStringList& arguments);

// The text of --help.
QString usageText();

}  // namespace nemora::flash
