/*
 * Starts Windows programs through the Wine launcher and turns what they leave behind, standard
 * output and a log file, into values that tests can compare. A Session fixes its log path when
 * constructed, collects settings, and hands both to the child through the environment, so settings
 * must be made before start() or run(). run() builds on start() and adds the time limit and the
 * capture of output. The remaining functions translate paths between the two systems, change the
 * registry through reg, and search logs and folders.
 */
#include "wine_harness.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>

namespace wine {

namespace {

// Generous: only a hung program ever gets near it.
constexpr int kRunTimeoutMs = 120000;

}  // namespace

QString launcher() { return QStandardPaths::findExecutable(QStringLiteral("wine")); }

// The checks run in order and the first failure is the one reported.
QString missingPrerequisite() {
  if (launcher().isEmpty()) {
    return QStringLiteral("Wine is not installed; scripts/setup installs it");
  }
  if (qEnvironmentVariableIsEmpty("WINEPREFIX")) {
    return QStringLiteral("WINEPREFIX is not set; run the test through ctest");
  }
  if (qEnvironmentVariableIsEmpty("DISPLAY")) {
    return QStringLiteral("DISPLAY is not set; Wine needs an X display (Xvfb)");
  }
  if (!QFile::exists(programFolder() + QStringLiteral("/nemora01_firmware_update_app.exe"))) {
    return QStringLiteral("the Windows host has not been built in ") + programFolder();
  }
  return {};
}

QString programFolder() { return QStringLiteral(NEMORA_WINDOWS_PROGRAM_FOLDER); }

QString outputFolder(const QString& name) {
  const QString folder = QStringLiteral(NEMORA_WINDOWS_TEST_OUTPUT) + QLatin1Char('/') + name;
  QDir().mkpath(folder);
  return folder;
}

QString windowsPath(const QString& unixPath) {
  // Wine maps the root of this machine's file system to drive Z:.
  QString path = QDir::cleanPath(QFileInfo(unixPath).absoluteFilePath());
  // Comes after cleanPath(), which works with forward slashes: /tmp/x/../a.log becomes /tmp/a.log,
  // then Z:\tmp\a.log.
  path.replace(QLatin1Char('/'), QLatin1Char('\\'));
  return QStringLiteral("Z:") + path;
}

QMap<QString, QString> keyValues(const QByteArray& output) {
  QMap<QString, QString> values;
  for (const QString& line : QString::fromUtf8(output).split(QLatin1Char('\n'))) {
    const qsizetype separator = line.indexOf(QLatin1Char('='));
    // Splits at the first '=', so a value may contain more of them. Lines without '=' or with
    // nothing before it are skipped, and a repeated key keeps its last value.
    if (separator > 0) {
      values.insert(line.left(separator), line.mid(separator + 1).trimmed());
    }
  }
  return values;
}

Session::Session(const QString& name)
    : logFile(outputFolder(QStringLiteral("logs")) + QLatin1Char('/') + name +
              QStringLiteral(".log")) {
  // The path depends only on the name, so lines from an earlier run would otherwise show up in
  // log().
  QFile::remove(logFile);
}

void Session::set(const QString& setting, const QString& value) { settings.insert(setting, value); }

QProcessEnvironment Session::environment() const {
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  environment.insert(QStringLiteral("TESSEL_STANDIN_LOG"), windowsPath(logFile));
  // Inserted last, so a setting replaces an inherited variable of the same name.
  for (auto setting = settings.cbegin(); setting != settings.cend(); ++setting) {
    environment.insert(setting.key(), setting.value());
  }
  return environment;
}

std::unique_ptr<QProcess> Session::start(const QString& program,
                                         const QStringList& arguments) const {
  auto process = std::make_unique<QProcess>();
  process->setProcessEnvironment(environment());
  process->setWorkingDirectory(programFolder());
  // Wine's own complaints (a missing 32-bit part, for one) are no concern here.
  process->setStandardErrorFile(QProcess::nullDevice());
  process->start(launcher(), QStringList{program} + arguments);
  process->waitForStarted();
  return process;
}

Result Session::run(const QString& program, const QStringList& arguments) const {
  const std::unique_ptr<QProcess> process = start(program, arguments);
  Result result;
  result.finished = process->waitForFinished(kRunTimeoutMs);
  if (!result.finished) {
    // The exit code and output are read only after the killed process has been waited for;
    // finished stays false to mark the result.
    process->kill();
    process->waitForFinished();
  }
  result.exitCode = process->exitCode();
  result.output = process->readAllStandardOutput();
  // Windows programs end lines with CR LF; callers can compare against plain "\n".
  result.output.replace("\r\n", "\n");
  return result;
}

QStringList Session::log() const {
  QFile file(logFile);
  if (!file.open(QIODevice::ReadOnly)) {
    return {};
  }
  return QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

QString outOfOrder(const QStringList& log, const QStringList& sequence) {
  qsizetype from = 0;
  for (const QString& line : sequence) {
    const qsizetype found = log.indexOf(line, from);
    if (found < 0) {
      return QStringLiteral("\"%1\" missing after line %2 of the log:\n%3")
          .arg(line)
          .arg(from)
          .arg(log.join(QLatin1Char('\n')));
    }
    // Moves past the match, so one log line can't satisfy two entries: for a, a in the log a, b,
    // a, the matches are at 0 and 2.
    from = found + 1;
  }
  return {};
}

bool reg(const QStringList& arguments) {
  QProcess reg;
  reg.setStandardErrorFile(QProcess::nullDevice());
  reg.setStandardOutputFile(QProcess::nullDevice());
  reg.start(launcher(), QStringList{QStringLiteral("reg")} + arguments);
  return reg.waitForFinished(60000) && reg.exitStatus() == QProcess::NormalExit &&
         reg.exitCode() == 0;
}

bool setDesktopDpi(int dpi) {
  const QString key = QStringLiteral("HKCU\\Control Panel\\Desktop");
  QStringList change;
  if (dpi == 0) {
    change << "delete" << key << "/v"
           << "LogPixels"
           << "/f";
  } else {
    // Here and in the delete, /f keeps reg from asking for confirmation, which nobody would
    // answer.
    change << "add" << key << "/v"
           << "LogPixels"
           << "/t"
           << "REG_DWORD"
           << "/d" << QString::number(dpi) << "/f";
  }
  return reg(change);
}

QString stagedWorkingFolder(const QString& debugOutput, const QString& folderName) {
  // The name is escaped to match literally, and the slash after it rejects longer names: for
  // "work", C:/T/work/a.hex yields C:/T/work, while C:/T/work2/a.hex doesn't match.
  const QRegularExpression staged(QStringLiteral("DEBUG: Movefile from \\S+ to ([^\r\n]*/%1)/")
                                      .arg(QRegularExpression::escape(folderName)));
  const QRegularExpressionMatch match = staged.match(debugOutput);
  if (!match.hasMatch()) return {};
  QProcess winepath;
  winepath.start(QStringLiteral("winepath"), {QStringLiteral("-u"), match.captured(1)});
  if (!winepath.waitForFinished(30000)) return {};
  return QString::fromUtf8(winepath.readAllStandardOutput()).trimmed();
}

QStringList plainFilesIn(const QString& folder) {
  // Gives bare file names without the folder; subfolders are not searched.
  return QDir(folder).entryList({QStringLiteral("*.hex"), QStringLiteral("*.conf")}, QDir::Files);
}

}  // namespace wine
