#pragma once

#include <QString>
#include <QStringList>

#include "fault_plan.h"

struct SimOptions {
  QString linkPath;
  // The name that plugging in lists; empty: the link, or the pseudo-terminal.
  QString listedName;
  QString imagePath;
  QString portsFilePath;
  bool startPlugged = false;
  bool window = true;
  bool slow = false;
  FaultPlan fault;
};

struct ParsedOptions {
  SimOptions options;
  bool helpShown = false;
};
// `environmentPortsFile` is the value of NEMORA_SIM_PORTS_FILE; --ports-file overrides it.
// --help prints the help text and sets `helpShown`. Throws std::runtime_error on a bad command
// line.
ParsedOptions parseSimOptions(const QStringList& arguments, const QString& environmentPortsFile);

// Decided before the application object exists: without a window no display is needed.
bool wantsWindow(const QStringList& arguments);
