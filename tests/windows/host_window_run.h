#pragma once

#include <QMap>
#include <QProcess>
#include <QString>

#include <memory>

#include "wine_harness.h"

// The host program running with the stand-in engine until the test closes it,
// for tests that look at its window from outside.
class HostWindowRun {
 public:
  explicit HostWindowRun(wine::Session& session);

  // Waits until the window has been shown; false if it never was.
  bool waitUntilShown();

  // What window_probe.exe reports about the window: visible, window, client,
  // client-origin, view.
  QMap<QString, QString> state() const;

  // Asks the window to close as a user would and returns the exit code, or
  // -1 when the program does not end.
  int close();

 private:
  wine::Session& session;
  std::unique_ptr<QProcess> host;
};
