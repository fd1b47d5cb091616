#pragma once

#include <QByteArray>
#include <QMap>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

#include <memory>

// Runs the cross-built Windows programs under Wine for the tests. The Wine
// settings (WINEPREFIX and the rest) come from the environment that CTest
// gives the test; the prefix itself is made by the WinePrefix fixture.
namespace wine {

// The wine launcher, or an empty string when Wine is not installed.
QString launcher();

// Empty when the test can run, otherwise why it cannot.
QString missingPrerequisite();

// The folder with the host, the stand-in DLLs and the Windows test programs.
QString programFolder();

// A folder below the build tree for what the tests write (logs, pictures).
QString outputFolder(const QString& name);

// The name under which a Windows program finds a file of this machine.
QString windowsPath(const QString& unixPath);

// Sets the display scale that Wine reports (LogPixels), or goes back to
// Wine's default of 96 when dpi is 0. True when the registry took it.
bool setDesktopDpi(int dpi);

// Runs Wine's reg with arguments ("add", key, "/v", …); true when it
// succeeded.
bool reg(const QStringList& arguments);

struct Result {
  bool finished = false;
  int exitCode = -1;
  QByteArray output;
};

// "key=value" lines of a program's output.
QMap<QString, QString> keyValues(const QByteArray& output);

// One run's stand-in settings and the call log that the stand-ins write.
class Session {
 public:
  explicit Session(const QString& name);

  // A TESSEL_STANDIN_* setting of the stand-in engine.
  void set(const QString& setting, const QString& value);

  // Runs program (a file in programFolder()) to its end.
  Result run(const QString& program, const QStringList& arguments) const;

  // Starts program and leaves it running.
  std::unique_ptr<QProcess> start(const QString& program, const QStringList& arguments) const;

  // The stand-ins' calls so far, one line each.
  QStringList log() const;

 private:
  QProcessEnvironment environment() const;

  QString logFile;
  QMap<QString, QString> settings;
};

// The working folder (its name folderName) where a program staged, as this
// machine names it, from the DEBUG lines that staging printed ("Movefile
// from … to C:/…/folderName/…"); empty before it printed one.
QString stagedWorkingFolder(const QString& debugOutput, const QString& folderName);

// The plain payloads (*.hex, *.conf) that lie in folder.
QStringList plainFilesIn(const QString& folder);

// Empty when sequence occurs in log in this order (other lines may come in
// between), otherwise a description of the first line that does not.
QString outOfOrder(const QStringList& log, const QStringList& sequence);

}  // namespace wine
