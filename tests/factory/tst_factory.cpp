// nemora01-flash as a service desk or a production line runs it: the program
// from the delivered folder, the real avrdude, and simulated Nemora01 that
// share one ports file, each with its own cable and faults. Linux only, like
// the simulator.
#include <signal.h>

#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QSysInfo>
#include <QTemporaryDir>
#include <QTest>
#include <QUuid>
#include <map>
#include <memory>
#include <optional>

#include "intel_hex.h"
#include "run_lock.h"
#include "uploader_layout.h"

namespace {

const QString kTools = QStringLiteral(NEMORA_TOOLS_DIR);
const QString kFlash = QStringLiteral(NEMORA_FLASH_PROGRAM);
const QString kAssets = QStringLiteral(NEMORA_ASSETS_DIR);
const QString kFirmware = QStringLiteral(NEMORA_SAMPLE_FIRMWARE);
const QString kFlashFolder = QStringLiteral("Nemora01FirmwareFlash");
constexpr int kTimeoutMs = 60000;

QByteArray readFile(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The device's flash holds the sample firmware from where the bootloader
// starts it.
bool holdsTheFirmware(const QByteArray& flash) {
  return test_support::flashHoldsFirmware(flash, kFirmware);
}

// The decrypted firmware and configuration below folder.
QStringList plainFilesIn(const QString& folder) {
  QStringList found;
  QDirIterator it(folder, {QStringLiteral("*.hex"), QStringLiteral("*.conf")},
                  QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                  QDirIterator::Subdirectories);
  while (it.hasNext()) found << it.next();
  return found;
}

// The processes that run the program file at path.
QList<qint64> processesRunning(const QString& path) {
  QList<qint64> found;
  const QString program = QFileInfo(path).canonicalFilePath();
  if (program.isEmpty()) return found;
  for (const QString& pid : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
    if (pid.toLongLong() > 0 &&
        QFile::symLinkTarget(QStringLiteral("/proc/%1/exe").arg(pid)) == program) {
      found << pid.toLongLong();
    }
  }
  return found;
}

// One line of a CSV file, its fields as RFC 4180 quotes them.
QStringList csvFields(const QString& line) {
  QStringList fields{QString()};
  bool quoted = false;
  for (qsizetype i = 0; i < line.size(); ++i) {
    const QChar c = line.at(i);
    if (quoted && c == u'"' && i + 1 < line.size() && line.at(i + 1) == u'"') {
      fields.last() += u'"';
      ++i;
    } else if (c == u'"') {
      quoted = !quoted;
    } else if (c == u',' && !quoted) {
      fields << QString();
    } else {
      fields.last() += c;
    }
  }
  return fields;
}

// What the simulated devices and the program need, with every file in a
// folder of the bench's own.
class Bench {
 public:
  Bench() {
    QDir(dir_.path()).mkdir(QStringLiteral("tmp"));
    env_ = QProcessEnvironment::systemEnvironment();
    env_.insert(QStringLiteral("NEMORA_SIM_PORTS_FILE"), path(QStringLiteral("ports")));
    env_.insert(QStringLiteral("LIBSERIALPORT_PATH"),
                kTools + QStringLiteral("/libsimserialport.so"));
    // avrdude cannot set DTR/RTS on a pseudo-terminal without it.
    env_.insert(QStringLiteral("LD_PRELOAD"), kTools + QStringLiteral("/libnemora_modem_shim.so"));
    env_.insert(QStringLiteral("TMPDIR"), path(QStringLiteral("tmp")));
    // The preloaded shim comes before the sanitizer runtime of our programs.
    env_.insert(QStringLiteral("ASAN_OPTIONS"), env_.value(QStringLiteral("ASAN_OPTIONS")) +
                                                    QStringLiteral(":verify_asan_link_order=0"));
  }

  bool isValid() const { return dir_.isValid(); }
  QString path(const QString& name) const { return dir_.filePath(name); }
  QString dir() const { return dir_.path(); }
  QString temp() const { return path(QStringLiteral("tmp")); }
  QString working() const { return temp() + u'/' + kFlashFolder; }
  QString uploader() const { return working() + QStringLiteral("/avrdude/avrdude"); }
  // The run has staged and decrypted: its listing at the start is taken.
  bool prepared() const {
    return QTest::qWaitFor(
        [&] {
          return QFileInfo::exists(working() + QStringLiteral("/avrdude/Nemora01_V1100.hex"));
        },
        kTimeoutMs);
  }
  QProcessEnvironment& env() { return env_; }

 private:
  QTemporaryDir dir_;
  QProcessEnvironment env_;
};

// A simulated Nemora01 whose port is linked as the bench's file `name`.
class Device {
 public:
  Device(Bench& bench, const QString& name, const QStringList& arguments = {})
      : port_(bench.path(name)), image_(bench.path(name + QStringLiteral(".bin"))) {
    process_.setProcessEnvironment(bench.env());
    process_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    QObject::connect(&process_, &QProcess::readyReadStandardOutput,
                     [this] { output_ += process_.readAllStandardOutput(); });
    process_.start(kTools + QStringLiteral("/nemora_sim"),
                   QStringList{QStringLiteral("--no-window"), QStringLiteral("--link"), port_,
                               QStringLiteral("--image"), image_} +
                       arguments);
    plugs_ = arguments.contains(QStringLiteral("--plugged")) ? 1 : 0;
  }
  ~Device() { end(); }

  // Its port is there, and in the ports file when it is plugged.
  bool ready() { return reported("port /dev/pts/", 1) && reported("cable plugged in", plugs_); }
  bool plug() {
    ::kill(pid_t(process_.processId()), SIGUSR1);
    return reported("cable plugged in", ++plugs_);
  }
  bool unplug() {
    ::kill(pid_t(process_.processId()), SIGUSR2);
    return reported("cable unplugged", ++unplugs_);
  }
  // Ends the simulator, which saves its flash, and returns the flash.
  QByteArray flash() {
    end();
    return readFile(image_);
  }
  void end() {
    if (process_.state() == QProcess::NotRunning) return;
    process_.terminate();
    process_.waitForFinished(kTimeoutMs);
  }
  const QString& port() const { return port_; }

 private:
  bool reported(const QByteArray& line, int times) {
    return QTest::qWaitFor([&] { return output_.count("nemora_sim: " + line) >= times; },
                           kTimeoutMs);
  }

  QString port_;
  QString image_;
  QProcess process_;
  QByteArray output_;
  int plugs_ = 0;
  int unplugs_ = 0;
};

// nemora01-flash, started with arguments in the bench's environment.
class Flash {
 public:
  Flash(Bench& bench, const QStringList& arguments, const QString& program = kFlash) {
    process_.setProcessEnvironment(bench.env());
    // A relative file name lands in the bench.
    process_.setWorkingDirectory(bench.dir());
    QObject::connect(&process_, &QProcess::readyReadStandardOutput,
                     [this] { out_ += QString::fromUtf8(process_.readAllStandardOutput()); });
    QObject::connect(&process_, &QProcess::readyReadStandardError,
                     [this] { err_ += QString::fromUtf8(process_.readAllStandardError()); });
    process_.start(program, arguments);
  }
  ~Flash() {
    if (process_.state() == QProcess::NotRunning) return;
    process_.kill();
    process_.waitForFinished(kTimeoutMs);
  }

  // Waits for the end; the exit code, or -1 when it did not end normally.
  int exitCode() {
    if (!process_.waitForFinished(kTimeoutMs) || process_.exitStatus() != QProcess::NormalExit) {
      return -1;
    }
    process_.waitForReadyRead(0);
    return process_.exitCode();
  }
  bool says(const QString& text) {
    return QTest::qWaitFor([&] { return out_.contains(text); }, kTimeoutMs);
  }
  void signal(int number) { ::kill(pid_t(process_.processId()), number); }
  const QString& out() const { return out_; }
  const QString& err() const { return err_; }

  // The JSON events printed so far; a line that is no JSON object fails.
  QList<QJsonObject> events() const {
    QList<QJsonObject> objects;
    for (const QString& line : out_.split(u'\n', Qt::SkipEmptyParts)) {
      QJsonParseError error{};
      const QJsonDocument document = QJsonDocument::fromJson(line.toUtf8(), &error);
      if (error.error != QJsonParseError::NoError || !document.isObject()) {
        qWarning("not a JSON object: %s", qPrintable(line));
        return {};
      }
      objects << document.object();
    }
    return objects;
  }
  // The done events for port, in order.
  QList<QJsonObject> doneFor(const QString& port) const {
    QList<QJsonObject> done;
    for (const QJsonObject& event : events()) {
      if (event[QStringLiteral("port")] == port && event[QStringLiteral("event")] == "done") {
        done << event;
      }
    }
    return done;
  }
  // Waits until port has been done count times.
  bool doneWith(const QString& port, int count) {
    return QTest::qWaitFor([&] { return doneFor(port).size() >= count; }, kTimeoutMs);
  }

 private:
  QProcess process_;
  QString out_;
  QString err_;
};

// Each port's events come in order: found (when watched), start, progress
// rising to at most 100, then verify and verifyProgress rising to at most 100
// while the flash is read back, and done; the keys that do not apply are left
// out. Only a device that was read back is verified.
void checkEventOrder(const QList<QJsonObject>& events) {
  QVERIFY(!events.isEmpty());
  std::map<QString, QString> last;  // the port's last event
  std::map<QString, int> progress;
  std::map<QString, bool> readBack;
  const QStringList always{QStringLiteral("port"), QStringLiteral("event")};
  for (const QJsonObject& event : events) {
    const QString port = event[QStringLiteral("port")].toString();
    const QString kind = event[QStringLiteral("event")].toString();
    QVERIFY(!port.isEmpty());
    const QString before = last.count(port) ? last[port] : QStringLiteral("done");
    QStringList keys = always;
    if (kind == u"found") {
      QCOMPARE(before, QStringLiteral("done"));
    } else if (kind == u"start") {
      QVERIFY2(before == u"done" || before == u"found", qPrintable(port + u' ' + before));
      progress[port] = 0;
      readBack[port] = false;
    } else if (kind == u"progress" || kind == u"verifyProgress") {
      const QString begun =
          kind == u"progress" ? QStringLiteral("start") : QStringLiteral("verify");
      QVERIFY2(before == begun || before == kind, qPrintable(port + u' ' + kind + u' ' + before));
      const int percent = event[QStringLiteral("progress")].toInt(-1);
      QVERIFY2(percent > progress[port] && percent <= 100, qPrintable(QString::number(percent)));
      progress[port] = percent;
      keys << QStringLiteral("progress");
    } else if (kind == u"verify") {
      QVERIFY2(before == u"start" || before == u"progress", qPrintable(port + u' ' + before));
      // The read-back's progress counts from nothing.
      progress[port] = 0;
      readBack[port] = true;
    } else {
      QCOMPARE(kind, QStringLiteral("done"));
      QVERIFY2(before != u"done" && before != u"found", qPrintable(port + u' ' + before));
      const QString verified = event[QStringLiteral("verified")].toString();
      QVERIFY2(QStringList({"yes", "no", "skipped"}).contains(verified), qPrintable(verified));
      if (verified == u"yes") QVERIFY2(readBack[port], qPrintable(port));
      keys << QStringLiteral("verified");
      QVERIFY(!event[QStringLiteral("outcome")].toString().isEmpty());
      QVERIFY(!event[QStringLiteral("reason")].toString().isEmpty());
      QVERIFY(event[QStringLiteral("seconds")].toDouble(-1) >= 0);
      keys << QStringLiteral("outcome") << QStringLiteral("reason") << QStringLiteral("seconds");
      if (event.contains(QStringLiteral("returnCode"))) keys << QStringLiteral("returnCode");
    }
    keys.sort();
    QStringList present = event.keys();
    present.sort();
    QCOMPARE(present, keys);
    last[port] = kind;
  }
  for (const auto& [port, kind] : last) QCOMPARE(kind, QStringLiteral("done"));
}

// The record's columns, in their order.
enum Column {
  kTime,
  kPort,
  kOutcome,
  kVerified,
  kReturnCode,
  kSeconds,
  kFirmwareVersion,
  kFirmwareSha256,
  kReason,
  kOperator,
  kStation,
  kToolVersion,
  kRunId,
  kColumns
};
const QString kRecordHeader = QStringLiteral(
    "time,port,outcome,verified,return_code,seconds,firmware_version,firmware_sha256,reason,"
    "operator,station,tool_version,run_id");

// The fields of the record's lines after its header.
QList<QStringList> recordLines(const QString& path) {
  QStringList lines = QString::fromUtf8(readFile(path)).split(QStringLiteral("\r\n"));
  lines.removeFirst();
  lines.removeLast();
  QList<QStringList> fields;
  for (const QString& line : lines) fields << csvFields(line);
  return fields;
}

// One line of the record: the port, its outcome, whether it was verified,
// its return code (empty: none), and its reason when it is to be this.
struct RecordRow {
  QString port;
  QString outcome;
  QString verified;
  QString returnCode;
  QString reason = {};
};

// The record holds its header once and then exactly the rows, in any order,
// each a whole CRLF-ended line with the time, the seconds, the firmware's
// version and SHA-256, a reason, the tool's version and a run's UUID.
void checkRecord(const QString& path, QList<RecordRow> rows) {
  const QByteArray bytes = readFile(path);
  QVERIFY(bytes.endsWith("\r\n"));
  QStringList lines = QString::fromUtf8(bytes).split(QStringLiteral("\r\n"));
  QCOMPARE(lines.takeLast(), QString());
  QCOMPARE(lines.takeFirst(), kRecordHeader);
  const QString sha = QString::fromLatin1(
      QCryptographicHash::hash(readFile(kFirmware), QCryptographicHash::Sha256).toHex());
  static const QRegularExpression time(
      QStringLiteral("^\\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\d[+-]\\d\\d:\\d\\d$"));
  static const QRegularExpression seconds(QStringLiteral("^\\d+\\.\\d$"));
  QCOMPARE(lines.size(), rows.size());
  for (const QString& line : lines) {
    const QStringList fields = csvFields(line);
    QCOMPARE(fields.size(), int(kColumns));
    QVERIFY2(time.match(fields[kTime]).hasMatch(), qPrintable(fields[kTime]));
    QVERIFY2(seconds.match(fields[kSeconds]).hasMatch(), qPrintable(fields[kSeconds]));
    QCOMPARE(fields[kFirmwareVersion], QStringLiteral("1.1.00"));
    QCOMPARE(fields[kFirmwareSha256], sha);
    QVERIFY2(!fields[kReason].isEmpty(), qPrintable(line));
    QCOMPARE(fields[kToolVersion], QStringLiteral(NEMORA_TOOL_VERSION));
    QVERIFY2(!QUuid::fromString(fields[kRunId]).isNull(), qPrintable(fields[kRunId]));
    const auto row = std::find_if(rows.begin(), rows.end(), [&](const RecordRow& r) {
      return r.port == fields[kPort] && r.outcome == fields[kOutcome] &&
             r.verified == fields[kVerified] && r.returnCode == fields[kReturnCode] &&
             (r.reason.isEmpty() || r.reason == fields[kReason]);
    });
    QVERIFY2(row != rows.end(), qPrintable(line));
    rows.erase(row);
  }
}

// Writes bytes as the whole of the file at path.
bool writeFile(const QString& path, const QByteArray& bytes) {
  QFile file(path);
  return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// Adds port to the simulated serial library's list, as a port that nothing
// answers on: the uploader cannot open it.
bool listWithoutDevice(Bench& bench, const QString& port) {
  QFile file(bench.path(QStringLiteral("ports")));
  return file.open(QIODevice::Append) && file.write(port.toUtf8() + '\n') > 0;
}

}  // namespace

class FactoryTest : public QObject {
  Q_OBJECT

 private slots:
  void badUsage_data();
  void badUsage();
  void listsThePorts_data();
  void listsThePorts();
  void writesTwoPortsAtOnce();
  void oneFailingDeviceAmongGoodOnes();
  void theReadBackFindsAFlippedBit();
  void noVerifyReadsNothingBack();
  void watchWritesEachDeviceThatAppears();
  void aDeviceThatGoesEndsItsWrite();
  void terminalRedrawsEachDeviceInPlace();
  void terminalTellsWhatTheWatchWaitsFor();
  void aStopBeforeTheCountEndsWith4_data();
  void aStopBeforeTheCountEndsWith4();
  void aFailedAttemptDoesNotCount();
  void aCountIsNeverPassed();
  void stopSignalLeavesNoUploader_data();
  void stopSignalLeavesNoUploader();
  void recordKeepsItsHeaderAndQuotes();
  void recordWithOtherColumnsIsRefused_data();
  void recordWithOtherColumnsIsRefused();
  void theReasonIsTheUploadersOwnLine_data();
  void theReasonIsTheUploadersOwnLine();
  void nothingCouldBePrepared_data();
  void nothingCouldBePrepared();
  void aSecondRunIsTurnedAway();
  void theWizardAndTheRunKeepApart();
};

void FactoryTest::badUsage_data() {
  QTest::addColumn<QStringList>("arguments");
  // The message names this.
  QTest::addColumn<QString>("named");

  QTest::newRow("nothing to do") << QStringList{} << "--watch";
  QTest::newRow("only a report option") << QStringList{"--json"} << "--port";
  QTest::newRow("unknown option") << QStringList{"--port", "COM5", "--fast"} << "--fast";
  QTest::newRow("an argument of no option") << QStringList{"--watch", "COM5"} << "COM5";
  QTest::newRow("--count without --watch")
      << QStringList{"--port", "COM5", "--count", "2"} << "--count";
  QTest::newRow("--count of nothing") << QStringList{"--watch", "--count", "0"} << "\"0\"";
  QTest::newRow("--count below nothing") << QStringList{"--watch", "--count=-2"} << "\"-2\"";
  QTest::newRow("--count of words") << QStringList{"--watch", "--count", "three"} << "\"three\"";
  QTest::newRow("--count with no number") << QStringList{"--watch", "--count"} << "--count";
  QTest::newRow("--port with no name") << QStringList{"--port"} << "--port";
  QTest::newRow("--port with an option for its name")
      << QStringList{"--port", "--json"} << "--port";
  QTest::newRow("--port with an empty name") << QStringList{"--port="} << "--port";
  QTest::newRow("--port twice") << QStringList{"--port", "COM5", "--port", "COM5"} << "COM5";
  QTest::newRow("--port and --watch") << QStringList{"--watch", "--port", "COM5"} << "--watch";
  QTest::newRow("--list and --port") << QStringList{"--list", "--port", "COM5"} << "--port";
  QTest::newRow("--list and --record") << QStringList{"--list", "--record", "x.csv"} << "--record";
  QTest::newRow("--record with no file") << QStringList{"--watch", "--record"} << "--record";
  QTest::newRow("a flag with a value") << QStringList{"--watch", "--json=yes"} << "--json";
  QTest::newRow("an option with one dash") << QStringList{"-watch"} << "-watch";
  QTest::newRow("--count twice") << QStringList{"--watch", "--count", "2", "--count=3"}
                                 << "--count";
  QTest::newRow("--operator with no name") << QStringList{"--watch", "--operator"} << "--operator";
  QTest::newRow("--station with an empty name")
      << QStringList{"--watch", "--station="} << "--station";
  QTest::newRow("--list and --no-verify") << QStringList{"--list", "--no-verify"} << "--no-verify";
  QTest::newRow("--list and --operator")
      << QStringList{"--list", "--operator", "Aiko"} << "--operator";
  QTest::newRow("an argument after --") << QStringList{"--watch", "--", "--json"} << "--json";
  // Checked against the ports listed (here /dev/ttyACM0 alone) before
  // anything is prepared: nothing is recorded.
  QTest::newRow("a port that is not listed")
      << QStringList{"--port", "/dev/ttyACM0", "--port", "/dev/ttyACM9", "--record", "units.csv"}
      << "--port /dev/ttyACM9";
}

// Bad usage ends at once with 2 and a message that names the argument, and
// touches nothing.
void FactoryTest::badUsage() {
  QFETCH(QStringList, arguments);
  QFETCH(QString, named);
  Bench bench;
  QVERIFY(bench.isValid());
  QVERIFY(listWithoutDevice(bench, QStringLiteral("/dev/ttyACM0")));
  Flash flash(bench, arguments);
  QCOMPARE(flash.exitCode(), 2);
  QCOMPARE(flash.out(), QString());
  const QString firstLine = flash.err().section(u'\n', 0, 0);
  QVERIFY2(firstLine.startsWith(QStringLiteral("nemora01-flash: ")) && firstLine.contains(named),
           qPrintable(flash.err()));
  QVERIFY(!QFileInfo::exists(bench.working()));
  QVERIFY(!QFileInfo::exists(bench.path(QStringLiteral("units.csv"))));
}

void FactoryTest::listsThePorts_data() {
  QTest::addColumn<QByteArray>("portsFile");  // as the simulated library reads it
  QTest::addColumn<int>("exitCode");
  QTest::addColumn<QString>("out");
  QTest::addColumn<QString>("err");  // what the message says

  // Said on standard error: standard output stays an empty list.
  QTest::newRow("none") << QByteArray() << 0 << QString()
                        << QStringLiteral("nemora01-flash: no serial ports found");
  // In the library's order; a name that is not UTF-8 is read as Latin-1.
  QTest::newRow("three") << QByteArray("/dev/ttyUSB1\n!no-error-message\n/dev/ttyACM0\nCOM\xe9\n")
                         << 0 << QStringLiteral("/dev/ttyUSB1\n/dev/ttyACM0\nCOMé\n") << QString();
  QTest::newRow("the library fails")
      << QByteArray("/dev/ttyACM0\n!fail-list 5 Input/output error\n") << 3 << QString()
      << QStringLiteral("Input/output error");
}

void FactoryTest::listsThePorts() {
  QFETCH(QByteArray, portsFile);
  QFETCH(int, exitCode);
  QFETCH(QString, out);
  QFETCH(QString, err);
  Bench bench;
  QVERIFY(bench.isValid());
  QFile file(bench.path(QStringLiteral("ports")));
  QVERIFY(file.open(QIODevice::WriteOnly));
  QCOMPARE(file.write(portsFile), portsFile.size());
  file.close();
  Flash flash(bench, {QStringLiteral("--list")});
  QCOMPARE(flash.exitCode(), exitCode);
  QCOMPARE(flash.out(), out);
  if (err.isEmpty()) {
    QCOMPARE(flash.err(), QString());
  } else {
    QVERIFY2(flash.err().contains(err), qPrintable(flash.err()));
  }
}

// Two ports at once: both uploaders run together, both devices hold the
// firmware, each read back once it was written, and the plain files are gone
// at the end.
void FactoryTest::writesTwoPortsAtOnce() {
  Bench bench;
  QVERIFY(bench.isValid());
  Device first(bench, QStringLiteral("first"), {QStringLiteral("--plugged")});
  Device second(bench, QStringLiteral("second"), {QStringLiteral("--plugged")});
  QVERIFY(first.ready());
  QVERIFY(second.ready());

  Flash flash(bench, {QStringLiteral("--port"), first.port(), QStringLiteral("--port"),
                      second.port(), QStringLiteral("--json")});
  QCOMPARE(flash.exitCode(), 0);
  checkEventOrder(flash.events());
  for (const Device* device : {&first, &second}) {
    const QList<QJsonObject> done = flash.doneFor(device->port());
    QCOMPARE(done.size(), 1);
    QCOMPARE(done[0][QStringLiteral("outcome")].toString(), QStringLiteral("succeeded"));
    QCOMPARE(done[0][QStringLiteral("verified")].toString(), QStringLiteral("yes"));
    QCOMPARE(done[0][QStringLiteral("returnCode")].toInt(-1), 0);
    QCOMPARE(done[0][QStringLiteral("reason")].toString(),
             QStringLiteral("The firmware was written and verified."));
  }
  // At once: both had started before either was done. Each was read back
  // once, to its end.
  QStringList order;
  std::map<QString, QList<int>> readBack;
  for (const QJsonObject& event : flash.events()) {
    const QString kind = event[QStringLiteral("event")].toString();
    const QString port = event[QStringLiteral("port")].toString();
    if (kind == u"start" || kind == u"done") order << kind;
    if (kind == u"verify") readBack[port] << 0;
    if (kind == u"verifyProgress") readBack[port] << event[QStringLiteral("progress")].toInt();
  }
  QCOMPARE(order, (QStringList{"start", "start", "done", "done"}));
  for (const Device* device : {&first, &second}) {
    const QList<int> marks = readBack[device->port()];
    QVERIFY2(marks.size() > 2 && marks.first() == 0 && marks.count(0) == 1 && marks.last() == 100,
             qPrintable(flash.out()));
  }
  QCOMPARE(flash.err(), QStringLiteral("2 written, 0 failed\n"));
  QVERIFY(holdsTheFirmware(first.flash()));
  QVERIFY(holdsTheFirmware(second.flash()));
  QCOMPARE(plainFilesIn(bench.working()), QStringList());
}

// A device that fails does not stop the others: they are written, and the
// run ends with 1. Each line says what to do with its device, and the failed
// one why, in the uploader's own words; --port does not write a device again,
// so it offers no retry.
void FactoryTest::oneFailingDeviceAmongGoodOnes() {
  Bench bench;
  QVERIFY(bench.isValid());
  Device good(bench, QStringLiteral("good"), {QStringLiteral("--plugged")});
  Device bad(bench, QStringLiteral("bad"),
             {QStringLiteral("--plugged"), QStringLiteral("--wrong-sync")});
  Device alsoGood(bench, QStringLiteral("also-good"), {QStringLiteral("--plugged")});
  for (Device* device : {&good, &bad, &alsoGood}) QVERIFY(device->ready());
  const QString record = bench.path(QStringLiteral("units.csv"));

  Flash flash(bench,
              {QStringLiteral("--port"), good.port(), QStringLiteral("--port"), bad.port(),
               QStringLiteral("--port"), alsoGood.port(), QStringLiteral("--record"), record});
  QCOMPARE(flash.exitCode(), 1);
  // Not a terminal: plain lines, one per event worth telling; only a write
  // that succeeded is read back.
  const QStringList lines = flash.out().split(u'\n', Qt::SkipEmptyParts);
  QCOMPARE(lines.size(), 9);
  for (const Device* device : {&good, &bad, &alsoGood}) {
    QVERIFY(lines.contains(device->port() + QStringLiteral(": writing")));
  }
  QVERIFY2(!lines.contains(bad.port() + QStringLiteral(": verifying")), qPrintable(flash.out()));
  for (const Device* device : {&good, &alsoGood}) {
    QVERIFY(lines.contains(device->port() + QStringLiteral(": verifying")));
    QVERIFY2(
        lines.filter(QRegularExpression(
                         QStringLiteral("^%1: written and verified in \\d+\\.\\d s \u2014 unplug$")
                             .arg(QRegularExpression::escape(device->port()))))
                .size() == 1,
        qPrintable(flash.out()));
  }
  const QString reason = QStringLiteral(
      "The uploader exited with an error. "
      "avrdude stk500_getparm() error: protocol expects sync byte 0x14 but got 0x6d");
  QVERIFY2(lines.contains(bad.port() + QStringLiteral(": not written \u2014 ") + reason),
           qPrintable(flash.out()));
  QCOMPARE(lines.last(), QStringLiteral("2 written, 1 failed"));
  QVERIFY(holdsTheFirmware(good.flash()));
  QVERIFY(holdsTheFirmware(alsoGood.flash()));
  QVERIFY(!holdsTheFirmware(bad.flash()));
  QCOMPARE(plainFilesIn(bench.working()), QStringList());
  checkRecord(record, {{good.port(), "succeeded", "yes", "0"},
                       {bad.port(), "exitedWithError", "no", "1", reason},
                       {alsoGood.port(), "succeeded", "yes", "0"}});
}

// A device that stores one bit wrong and answers as usual: only the
// read-back shows it. It is a failure among good devices, which are
// verified, and the run ends with 1.
void FactoryTest::theReadBackFindsAFlippedBit() {
  Bench bench;
  QVERIFY(bench.isValid());
  Device good(bench, QStringLiteral("good"), {QStringLiteral("--plugged")});
  Device flipping(bench, QStringLiteral("flipping"),
                  {QStringLiteral("--plugged"), QStringLiteral("--flip-bit"), QStringLiteral("3")});
  Device alsoGood(bench, QStringLiteral("also-good"), {QStringLiteral("--plugged")});
  for (Device* device : {&good, &flipping, &alsoGood}) QVERIFY(device->ready());
  const QString record = bench.path(QStringLiteral("units.csv"));

  Flash flash(bench, {QStringLiteral("--port"), good.port(), QStringLiteral("--port"),
                      flipping.port(), QStringLiteral("--port"), alsoGood.port(),
                      QStringLiteral("--json"), QStringLiteral("--record"), record});
  QCOMPARE(flash.exitCode(), 1);
  checkEventOrder(flash.events());
  const QString reason = QStringLiteral(
      "The flash read back differs from the firmware. avrdude do_op() error: verification "
      "mismatch");
  const QList<QJsonObject> mismatch = flash.doneFor(flipping.port());
  QCOMPARE(mismatch.size(), 1);
  QCOMPARE(mismatch[0][QStringLiteral("outcome")].toString(), QStringLiteral("verifyMismatch"));
  QCOMPARE(mismatch[0][QStringLiteral("verified")].toString(), QStringLiteral("no"));
  QCOMPARE(mismatch[0][QStringLiteral("reason")].toString(), reason);
  for (const Device* device : {&good, &alsoGood}) {
    QCOMPARE(flash.doneFor(device->port()).value(0)[QStringLiteral("verified")].toString(),
             QStringLiteral("yes"));
  }
  // Each of the three was read back.
  for (const Device* device : {&good, &flipping, &alsoGood}) {
    QCOMPARE(flash.out().count(
                 QStringLiteral("{\"port\":\"%1\",\"event\":\"verify\"}\n").arg(device->port())),
             1);
  }
  QCOMPARE(flash.err(), QStringLiteral("2 written, 1 failed\n"));
  checkRecord(record, {{good.port(), "succeeded", "yes", "0"},
                       {flipping.port(), "verifyMismatch", "no", "1", reason},
                       {alsoGood.port(), "succeeded", "yes", "0"}});
  QVERIFY(!holdsTheFirmware(flipping.flash()));
  QVERIFY(holdsTheFirmware(good.flash()));
}

// --no-verify reads nothing back: the device with a bit stored wrong passes
// for written, and every line, the record and the summary say that nothing
// was verified.
void FactoryTest::noVerifyReadsNothingBack() {
  Bench bench;
  QVERIFY(bench.isValid());
  Device good(bench, QStringLiteral("good"), {QStringLiteral("--plugged")});
  Device flipping(bench, QStringLiteral("flipping"),
                  {QStringLiteral("--plugged"), QStringLiteral("--flip-bit"), QStringLiteral("3")});
  for (Device* device : {&good, &flipping}) QVERIFY(device->ready());
  const QString record = bench.path(QStringLiteral("units.csv"));

  Flash flash(bench,
              {QStringLiteral("--port"), good.port(), QStringLiteral("--port"), flipping.port(),
               QStringLiteral("--no-verify"), QStringLiteral("--record"), record});
  QCOMPARE(flash.exitCode(), 0);
  QVERIFY2(!flash.out().contains(QStringLiteral("verifying")), qPrintable(flash.out()));
  for (const Device* device : {&good, &flipping}) {
    QVERIFY2(flash.out().contains(
                 QRegularExpression(QStringLiteral("(^|\n)%1: written in \\d+\\.\\d s, not "
                                                   "verified \u2014 unplug\n")
                                        .arg(QRegularExpression::escape(device->port())))),
             qPrintable(flash.out()));
  }
  QVERIFY2(
      flash.out().endsWith(QStringLiteral("\n2 written, 0 failed; not verified (--no-verify)\n")),
      qPrintable(flash.out()));
  checkRecord(record, {{good.port(), "succeeded", "skipped", "0", "The firmware was written."},
                       {flipping.port(), "succeeded", "skipped", "0"}});
  QVERIFY(!holdsTheFirmware(flipping.flash()));
  QVERIFY(holdsTheFirmware(good.flash()));
}

// --watch takes the ports at its start and writes each device that appears
// after, alongside the writes under way; a device pulled and plugged in
// again is a new one. A port that was there at the start is left alone.
// Port names come from outside: one holds a comma and a double quote.
void FactoryTest::watchWritesEachDeviceThatAppears() {
  Bench bench;
  QVERIFY(bench.isValid());
  Device present(bench, QStringLiteral("present"), {QStringLiteral("--plugged")});
  Device first(bench, QStringLiteral("first"));
  Device second(bench, QStringLiteral("second, \"B\""));
  Device third(bench, QStringLiteral("third"));
  for (Device* device : {&present, &first, &second, &third}) QVERIFY(device->ready());
  const QString record = bench.path(QStringLiteral("units.csv"));

  Flash flash(bench, {QStringLiteral("--watch"), QStringLiteral("--count"), QStringLiteral("4"),
                      QStringLiteral("--json"), QStringLiteral("--record"), record});
  QVERIFY2(bench.prepared(), qPrintable(flash.err()));
  QVERIFY(first.plug());
  QVERIFY2(flash.doneWith(first.port(), 1), qPrintable(flash.out()));
  // Two at once.
  QVERIFY(second.plug());
  QVERIFY(third.plug());
  QVERIFY2(flash.doneWith(second.port(), 1), qPrintable(flash.out()));
  QVERIFY2(flash.doneWith(third.port(), 1), qPrintable(flash.out()));
  // Still plugged in, the first is not written again; pulled out and
  // plugged in again, it is a new device. The run must see it gone first,
  // which takes a listing or two.
  QVERIFY(first.unplug());
  QTest::qWait(1000);
  QVERIFY(first.plug());
  QCOMPARE(flash.exitCode(), 0);

  checkEventOrder(flash.events());
  QCOMPARE(flash.doneFor(first.port()).size(), 2);
  QCOMPARE(flash.doneFor(second.port()).size(), 1);
  QCOMPARE(flash.doneFor(third.port()).size(), 1);
  QVERIFY(!flash.out().contains(present.port()));
  for (const QString& port : {first.port(), second.port(), third.port()}) {
    for (const QJsonObject& done : flash.doneFor(port)) {
      QCOMPARE(done[QStringLiteral("outcome")].toString(), QStringLiteral("succeeded"));
    }
  }
  QCOMPARE(flash.out().count(QStringLiteral("\"event\":\"found\"")), 4);
  // The device that was there at the start is named; with --json beside
  // the summary, on standard error.
  QCOMPARE(flash.err(), QStringLiteral("ignored until unplugged and plugged again: %1\n"
                                       "4 written, 0 attempts failed\n")
                            .arg(present.port()));
  for (Device* device : {&first, &second, &third}) QVERIFY(holdsTheFirmware(device->flash()));
  QVERIFY(!holdsTheFirmware(present.flash()));
  checkRecord(record, {{first.port(), "succeeded", "yes", "0"},
                       {second.port(), "succeeded", "yes", "0"},
                       {third.port(), "succeeded", "yes", "0"},
                       {first.port(), "succeeded", "yes", "0"}});
  QCOMPARE(plainFilesIn(bench.working()), QStringList());
}

// A device that goes from the list during its write leaves the uploader
// spinning without a word: the port's watch ends the write as a lost
// connection, and the other device is written all the same.
void FactoryTest::aDeviceThatGoesEndsItsWrite() {
  Bench bench;
  QVERIFY(bench.isValid());
  Device vanishing(
      bench, QStringLiteral("vanishing"),
      {QStringLiteral("--plugged"), QStringLiteral("--vanish-after"), QStringLiteral("2")});
  Device good(bench, QStringLiteral("good"), {QStringLiteral("--plugged")});
  QVERIFY(vanishing.ready());
  QVERIFY(good.ready());
  Flash flash(bench, {QStringLiteral("--port"), vanishing.port(), QStringLiteral("--port"),
                      good.port(), QStringLiteral("--json")});
  QCOMPARE(flash.exitCode(), 1);
  checkEventOrder(flash.events());
  const QList<QJsonObject> lost = flash.doneFor(vanishing.port());
  QCOMPARE(lost.size(), 1);
  QCOMPARE(lost[0][QStringLiteral("outcome")].toString(), QStringLiteral("connectionLost"));
  QVERIFY2(lost[0][QStringLiteral("reason")].toString().contains(QStringLiteral("port went away")),
           qPrintable(lost[0][QStringLiteral("reason")].toString()));
  // A stopped uploader has no exit code of its own.
  QVERIFY(!lost[0].contains(QStringLiteral("returnCode")));
  QCOMPARE(flash.doneFor(good.port()).value(0)[QStringLiteral("outcome")].toString(),
           QStringLiteral("succeeded"));
  QCOMPARE(processesRunning(bench.uploader()), QList<qint64>());
  QCOMPARE(flash.err(), QStringLiteral("1 written, 1 failed\n"));
}

// On a terminal each device under way has one line whose bar is redrawn in
// place; a device that is done leaves its final line.
void FactoryTest::terminalRedrawsEachDeviceInPlace() {
  const QString script = QStandardPaths::findExecutable(QStringLiteral("script"));
  if (script.isEmpty()) QSKIP("needs script (util-linux) for a terminal");
  Bench bench;
  QVERIFY(bench.isValid());
  Device device(bench, QStringLiteral("device"), {QStringLiteral("--plugged")});
  QVERIFY(device.ready());
  // script gives the program a pseudo-terminal of its own and copies what
  // it draws there.
  const QString command = QStringLiteral("'%1' --port '%2'").arg(kFlash, device.port());
  Flash flash(bench,
              {QStringLiteral("-q"), QStringLiteral("-e"), QStringLiteral("-c"), command,
               QStringLiteral("/dev/null")},
              script);
  QCOMPARE(flash.exitCode(), 0);
  const QString drawn = QString(flash.out()).remove(u'\r');
  const QString port = device.port().leftJustified(16);
  // Back up over the device's line and draw it again, with more of the bar;
  // the read-back's bar starts from nothing.
  QVERIFY2(drawn.contains(QStringLiteral("\x1b[1A\x1b[J") + port +
                          QStringLiteral(" [###############---------------]  50% writing\n")),
           qPrintable(drawn));
  QVERIFY2(drawn.contains(QStringLiteral("\x1b[1A\x1b[J") + port + QStringLiteral(" [") +
                          QString(30, u'-') + QStringLiteral("]   0% verifying\n")),
           qPrintable(drawn));
  QVERIFY2(drawn.contains(port + QStringLiteral(" [") + QString(30, u'#') +
                          QStringLiteral("] written and verified in ")),
           qPrintable(drawn));
  QVERIFY2(drawn.endsWith(QStringLiteral("\x1b[J1 written, 0 failed\n")), qPrintable(drawn));
}

// While --watch waits, a line above the devices under way says for what,
// how far the count has come and which firmware it writes; the port that was
// there at the start is named at once, and left alone.
void FactoryTest::terminalTellsWhatTheWatchWaitsFor() {
  const QString script = QStandardPaths::findExecutable(QStringLiteral("script"));
  if (script.isEmpty()) QSKIP("needs script (util-linux) for a terminal");
  Bench bench;
  QVERIFY(bench.isValid());
  Device present(bench, QStringLiteral("present"), {QStringLiteral("--plugged")});
  Device first(bench, QStringLiteral("first"));
  Device second(bench, QStringLiteral("second"));
  for (Device* device : {&present, &first, &second}) QVERIFY(device->ready());
  const QString command = QStringLiteral("'%1' --watch --count 2").arg(kFlash);
  Flash flash(bench,
              {QStringLiteral("-q"), QStringLiteral("-e"), QStringLiteral("-c"), command,
               QStringLiteral("/dev/null")},
              script);
  const QString waiting =
      QStringLiteral("waiting for a device (%1 of 2 written) \u2014 firmware 1.1.00\n");
  // The terminal ends its lines in CR LF.
  const auto shows = [&flash](const QString& text) {
    return QTest::qWaitFor([&] { return QString(flash.out()).remove(u'\r').contains(text); },
                           kTimeoutMs);
  };
  QVERIFY2(shows(waiting.arg(0)), qPrintable(flash.out()));
  QVERIFY(first.plug());
  QVERIFY2(shows(waiting.arg(1)), qPrintable(flash.out()));
  QVERIFY(second.plug());
  QCOMPARE(flash.exitCode(), 0);

  const QString drawn = QString(flash.out()).remove(u'\r');
  // Named before the wait begins.
  QVERIFY2(drawn.startsWith(QStringLiteral("\x1b[Jignored until unplugged and plugged again: ") +
                            present.port() + QStringLiteral("\n\x1b[J") + waiting.arg(0)),
           qPrintable(drawn));
  // The status line stays above the device under way, both drawn again in
  // place.
  QVERIFY2(drawn.contains(QStringLiteral("\x1b[2A\x1b[J") + waiting.arg(0) +
                          first.port().leftJustified(16) +
                          QStringLiteral(" [###############---------------]  50% writing\n")),
           qPrintable(drawn));
  QVERIFY2(drawn.contains(first.port().leftJustified(16) + QStringLiteral(" [") +
                          QString(30, u'#') + QStringLiteral("] written and verified in ")),
           qPrintable(drawn));
  QVERIFY2(drawn.contains(QStringLiteral(" s \u2014 unplug\n") + waiting.arg(1)),
           qPrintable(drawn));
  QVERIFY2(drawn.endsWith(QStringLiteral("\x1b[J2 written, 0 attempts failed\n")),
           qPrintable(drawn));
  QVERIFY(!drawn.contains(present.port() + u' '));
  QVERIFY(!holdsTheFirmware(present.flash()));
  QVERIFY(holdsTheFirmware(first.flash()));
  QVERIFY(holdsTheFirmware(second.flash()));
}

void FactoryTest::aStopBeforeTheCountEndsWith4_data() {
  QTest::addColumn<int>("number");
  QTest::addColumn<QString>("name");
  QTest::newRow("Ctrl-C") << int(SIGINT) << "SIGINT";
  QTest::newRow("SIGTERM") << int(SIGTERM) << "SIGTERM";
}

// A device plugged in before the start is not written, and a stop before the
// count was reached is no success.
void FactoryTest::aStopBeforeTheCountEndsWith4() {
  QFETCH(int, number);
  QFETCH(QString, name);
  Bench bench;
  QVERIFY(bench.isValid());
  Device present(bench, QStringLiteral("present"), {QStringLiteral("--plugged")});
  QVERIFY(present.ready());
  const QString record = bench.path(QStringLiteral("units.csv"));
  Flash flash(bench, {QStringLiteral("--watch"), QStringLiteral("--count"), QStringLiteral("1"),
                      QStringLiteral("--record"), record});
  const QString ignored =
      QStringLiteral("ignored until unplugged and plugged again: %1\n").arg(present.port());
  QVERIFY2(flash.says(ignored), qPrintable(flash.out()));
  flash.signal(number);
  QCOMPARE(flash.exitCode(), 4);
  QCOMPARE(flash.out(), ignored + QStringLiteral("0 written, 0 attempts failed\n"));
  QVERIFY2(flash.err().contains(QStringLiteral("Stopped by %1 with 0 of 1 written").arg(name)),
           qPrintable(flash.err()));
  QCOMPARE(plainFilesIn(bench.working()), QStringList());
  checkRecord(record, {});
  QVERIFY(!holdsTheFirmware(present.flash()));
}

// --count counts devices written: a device pulled out during its write and
// plugged in again is one device, written on the second attempt, and the run
// ends with 0. The failed attempt is recorded and told, with what to do.
void FactoryTest::aFailedAttemptDoesNotCount() {
  Bench bench;
  QVERIFY(bench.isValid());
  // At the line's pace, the write lasts long enough to pull the cable.
  Device unit(bench, QStringLiteral("unit"), {QStringLiteral("--slow")});
  QVERIFY(unit.ready());
  const QString record = bench.path(QStringLiteral("units.csv"));
  Flash flash(bench, {QStringLiteral("--watch"), QStringLiteral("--count"), QStringLiteral("1"),
                      QStringLiteral("--record"), record});
  QVERIFY2(bench.prepared(), qPrintable(flash.err()));
  QVERIFY(unit.plug());
  QVERIFY(
      QTest::qWaitFor([&] { return !processesRunning(bench.uploader()).isEmpty(); }, kTimeoutMs));
  QVERIFY(unit.unplug());
  const QString lost = unit.port() + QStringLiteral(
                                         ": not written \u2014 The USB connection to the device "
                                         "was lost. The device's port went away, and the uploader "
                                         "was stopped; unplug and plug in again to retry\n");
  QVERIFY2(flash.says(lost), qPrintable(flash.out()));
  QVERIFY(unit.plug());
  QCOMPARE(flash.exitCode(), 0);
  QVERIFY2(flash.out().endsWith(QStringLiteral(" s \u2014 unplug\n1 written, 1 attempt failed\n")),
           qPrintable(flash.out()));
  checkRecord(record,
              {{unit.port(), "connectionLost", "no", ""}, {unit.port(), "succeeded", "yes", "0"}});
  QVERIFY(holdsTheFirmware(unit.flash()));
}

// No more writes start than could reach the count: of two devices plugged
// in at once with --count 1, one is written and the other left alone.
void FactoryTest::aCountIsNeverPassed() {
  Bench bench;
  QVERIFY(bench.isValid());
  Device first(bench, QStringLiteral("first"));
  Device second(bench, QStringLiteral("second"));
  QVERIFY(first.ready());
  QVERIFY(second.ready());
  const QString record = bench.path(QStringLiteral("units.csv"));
  Flash flash(bench, {QStringLiteral("--watch"), QStringLiteral("--count"), QStringLiteral("1"),
                      QStringLiteral("--json"), QStringLiteral("--record"), record});
  QVERIFY2(bench.prepared(), qPrintable(flash.err()));
  QVERIFY(first.plug());
  QVERIFY(second.plug());
  QCOMPARE(flash.exitCode(), 0);
  checkEventOrder(flash.events());
  QCOMPARE(flash.doneFor(first.port()).size() + flash.doneFor(second.port()).size(), 1);
  QCOMPARE(flash.err(), QStringLiteral("1 written, 0 attempts failed\n"));
  QCOMPARE(recordLines(record).size(), 1);
  QCOMPARE(int(holdsTheFirmware(first.flash())) + int(holdsTheFirmware(second.flash())), 1);
}

void FactoryTest::stopSignalLeavesNoUploader_data() {
  QTest::addColumn<int>("number");
  QTest::addColumn<QString>("name");
  QTest::newRow("Ctrl-C") << int(SIGINT) << "SIGINT";
  QTest::newRow("SIGTERM") << int(SIGTERM) << "SIGTERM";
}

// A stop request during a write: the uploader is stopped and waited for, the
// plain files go, and the summary is printed.
void FactoryTest::stopSignalLeavesNoUploader() {
  QFETCH(int, number);
  QFETCH(QString, name);
  Bench bench;
  QVERIFY(bench.isValid());
  // At the line's pace, the write lasts long enough to be stopped.
  Device device(bench, QStringLiteral("slow"),
                {QStringLiteral("--plugged"), QStringLiteral("--slow")});
  QVERIFY(device.ready());
  const QString record = bench.path(QStringLiteral("units.csv"));
  Flash flash(bench, {QStringLiteral("--port"), device.port(), QStringLiteral("--record"), record});
  QVERIFY(flash.says(device.port() + QStringLiteral(": writing")));
  QVERIFY(
      QTest::qWaitFor([&] { return !processesRunning(bench.uploader()).isEmpty(); }, kTimeoutMs));
  QVERIFY(!plainFilesIn(bench.working()).isEmpty());

  flash.signal(number);
  QCOMPARE(flash.exitCode(), 1);
  QCOMPARE(processesRunning(bench.uploader()), QList<qint64>());
  QCOMPARE(plainFilesIn(bench.working()), QStringList());
  // The run ends: no retry is offered.
  QVERIFY2(flash.out().contains(
               QStringLiteral("%1: not written \u2014 Stopped by %2 before the write ended.\n")
                   .arg(device.port(), name)),
           qPrintable(flash.out()));
  QVERIFY(flash.out().endsWith(QStringLiteral("\n0 written, 1 failed\n")));
  checkRecord(record, {{device.port(), "interrupted", "no", ""}});
}

// A record file that is there already gets no second header; a port's name
// is quoted as CSV needs it. Each line says who wrote the device, where, with
// which version of the tool and in which run.
void FactoryTest::recordKeepsItsHeaderAndQuotes() {
  Bench bench;
  QVERIFY(bench.isValid());
  const QString record = bench.path(QStringLiteral("units.csv"));
  // Listed, but with no device behind it: the uploader cannot open it.
  const QString port = bench.path(QStringLiteral("no \"such\", port"));
  QVERIFY(listWithoutDevice(bench, port));
  const QStringList runs[] = {
      {QStringLiteral("--operator"), QStringLiteral("Aiko \"A\", desk 2"),
       QStringLiteral("--station"), QStringLiteral("bench-7")},
      {},
  };
  for (const QStringList& facts : runs) {
    Flash flash(
        bench,
        QStringList{QStringLiteral("--port"), port, QStringLiteral("--record"), record} + facts);
    QCOMPARE(flash.exitCode(), 1);
  }
  checkRecord(record, {{port, "exitedWithError", "no", "1"}, {port, "exitedWithError", "no", "1"}});
  QVERIFY(readFile(record).contains(
      "\"" + bench.path(QStringLiteral("no \"\"such\"\", port")).toUtf8() + "\""));
  const QList<QStringList> lines = recordLines(record);
  QCOMPARE(lines.size(), 2);
  QCOMPARE(lines[0][kOperator], QStringLiteral("Aiko \"A\", desk 2"));
  QCOMPARE(lines[0][kStation], QStringLiteral("bench-7"));
  // By default nobody, on this host.
  QCOMPARE(lines[1][kOperator], QString());
  QCOMPARE(lines[1][kStation], QSysInfo::machineHostName());
  QVERIFY(lines[0][kRunId] != lines[1][kRunId]);
}

void FactoryTest::recordWithOtherColumnsIsRefused_data() {
  QTest::addColumn<QByteArray>("contents");
  QTest::newRow("the columns of version 1.0.0") << QByteArray(
      "time,port,outcome,return_code,seconds,firmware_version,firmware_sha256\r\n"
      "2026-01-05T09:30:00+09:00,/dev/ttyACM0,succeeded,0,4.3,1.1.00,00ff\r\n");
  // Before each write was read back.
  QTest::newRow("the columns without verified") << QByteArray(
      "time,port,outcome,return_code,seconds,firmware_version,firmware_sha256,reason,operator,"
      "station,tool_version,run_id\r\n"
      "2026-12-01T09:30:00+09:00,/dev/ttyACM0,succeeded,0,4.3,1.1.00,00ff,The firmware was "
      "written.,,bench-7,1.0.0,5f0e7a34-4b1e-4f7e-9a43-1c2d3e4f5a6b\r\n");
  QTest::newRow("no header") << QByteArray("kept\r\n");
  QTest::newRow("today's columns in another order")
      << kRecordHeader.section(u',', 1).toUtf8() + ",time\r\n";
}

// A record that begins with another header would mix two sets of columns:
// the run stops with 3 before any write, and the file stays as it was.
void FactoryTest::recordWithOtherColumnsIsRefused() {
  QFETCH(QByteArray, contents);
  Bench bench;
  QVERIFY(bench.isValid());
  Device device(bench, QStringLiteral("device"), {QStringLiteral("--plugged")});
  QVERIFY(device.ready());
  const QString record = bench.path(QStringLiteral("units.csv"));
  QVERIFY(writeFile(record, contents));
  Flash flash(bench, {QStringLiteral("--port"), device.port(), QStringLiteral("--record"), record});
  QCOMPARE(flash.exitCode(), 3);
  // The message names the file and the header that a record begins with.
  QVERIFY2(flash.err().startsWith(QStringLiteral("nemora01-flash: ")) &&
               flash.err().contains(record) && flash.err().contains(QStringLiteral("columns")) &&
               flash.err().contains(u'"' + kRecordHeader + u'"'),
           qPrintable(flash.err()));
  QCOMPARE(flash.out(), QString());
  QCOMPARE(readFile(record), contents);
  QVERIFY(!holdsTheFirmware(device.flash()));
}

void FactoryTest::theReasonIsTheUploadersOwnLine_data() {
  QTest::addColumn<QStringList>("misbehaviour");  // of the simulator; "absent": no device
  QTest::addColumn<QString>("outcome");
  QTest::addColumn<QString>("reason");  // "PORT" stands for the port

  QTest::newRow("no device behind the port")
      << QStringList{"absent"} << "exitedWithError"
      << "The uploader exited with an error. avrdude ser_open() OS error: cannot open port PORT: "
         "No such file or directory";
  QTest::newRow("a wrong sync byte")
      << QStringList{"--wrong-sync"} << "exitedWithError"
      << "The uploader exited with an error. avrdude stk500_getparm() error: protocol expects "
         "sync byte 0x14 but got 0x6d";
  QTest::newRow("a wrong sync byte at the end")
      << QStringList{"--wrong-sync-on-leave"} << "oldUploader"
      << "The uploader is too old for the device's bootloader. avrdude stk500_disable() error: "
         "protocol expects sync byte 0x14 but got 0x6d";
  QTest::newRow("failing page writes")
      << QStringList{"--fail-after", "3"} << "errorInLog"
      << "An error occurred while writing. avrdude stk500_paged_write() error: protocol expects "
         "OK byte 0x10 but got 0x11";
  // The uploader keeps trying to get in sync until the start times out.
  QTest::newRow("a silent device")
      << QStringList{"--silent"} << "notResponding"
      << "The device does not respond. The uploader had not begun writing in time and was "
         "stopped. avrdude stk500_recv() error: programmer is not responding";
}

// A failed write tells why with the first of the uploader's error lines, the
// cause that the lines after it follow from; the event and the record say
// the same.
void FactoryTest::theReasonIsTheUploadersOwnLine() {
  QFETCH(QStringList, misbehaviour);
  QFETCH(QString, outcome);
  QFETCH(QString, reason);
  Bench bench;
  QVERIFY(bench.isValid());
  std::optional<Device> device;
  QString port = bench.path(QStringLiteral("device"));
  if (misbehaviour == QStringList{QStringLiteral("absent")}) {
    QVERIFY(listWithoutDevice(bench, port));
  } else {
    device.emplace(bench, QStringLiteral("device"),
                   QStringList{QStringLiteral("--plugged")} + misbehaviour);
    QVERIFY(device->ready());
  }
  reason.replace(QStringLiteral("PORT"), port);
  const QString record = bench.path(QStringLiteral("units.csv"));
  Flash flash(bench, {QStringLiteral("--port"), port, QStringLiteral("--json"),
                      QStringLiteral("--record"), record});
  QCOMPARE(flash.exitCode(), 1);
  const QList<QJsonObject> done = flash.doneFor(port);
  QCOMPARE(done.size(), 1);
  QCOMPARE(done[0][QStringLiteral("outcome")].toString(), outcome);
  QCOMPARE(done[0][QStringLiteral("reason")].toString(), reason);
  const QList<QStringList> lines = recordLines(record);
  QCOMPARE(lines.size(), 1);
  QCOMPARE(lines[0][kReason], reason);
}

void FactoryTest::nothingCouldBePrepared_data() {
  QTest::addColumn<QString>("problem");
  // The message says this.
  QTest::addColumn<QString>("says");

  QTest::newRow("no serial library") << "no serial library"
                                     << "The serial ports cannot be listed";
  QTest::newRow("a working folder that others may write") << "open working folder"
                                                          << "writable by group or others";
  QTest::newRow("no uploader in the bundle") << "no uploader"
                                             << "assets/avrdude/Linux/avrdude";
  QTest::newRow("a record that cannot be opened") << "record in no folder"
                                                  << "units.csv";
}

// Nothing could be prepared: 3 with the reason, and no device is touched.
void FactoryTest::nothingCouldBePrepared() {
  QFETCH(QString, problem);
  QFETCH(QString, says);
  Bench bench;
  QVERIFY(bench.isValid());
  Device device(bench, QStringLiteral("device"), {QStringLiteral("--plugged")});
  QVERIFY(device.ready());
  QStringList arguments{QStringLiteral("--port"), device.port()};
  QString program = kFlash;
  if (problem == u"no serial library") {
    bench.env().insert(QStringLiteral("LIBSERIALPORT_PATH"), bench.path(QStringLiteral("none.so")));
  } else if (problem == u"open working folder") {
    QVERIFY(QDir().mkpath(bench.working()));
    QVERIFY(QFile::setPermissions(bench.working(), QFile::permissions(bench.working()) |
                                                       QFile::WriteOther | QFile::ExeOther));
  } else if (problem == u"no uploader") {
    // The program beside a bundle that carries the payloads alone.
    const QString copy = bench.path(QStringLiteral("copy"));
    const QString avrdude = QStringLiteral("/data/tessel_assets/assets/avrdude/");
    QVERIFY(QDir().mkpath(copy + avrdude));
    program = copy + QStringLiteral("/nemora01-flash");
    QVERIFY(QFile::copy(kFlash, program));
    for (const QString& name :
         {QStringLiteral("Nemora01_V1100.enc"), QStringLiteral("avrdude.enc")}) {
      QVERIFY(
          QFile::copy(kAssets + QStringLiteral("/assets/avrdude/") + name, copy + avrdude + name));
    }
  } else {
    arguments << QStringLiteral("--record") << bench.path(QStringLiteral("none/units.csv"));
  }
  Flash flash(bench, arguments, program);
  QCOMPARE(flash.exitCode(), 3);
  QVERIFY2(flash.err().startsWith(QStringLiteral("nemora01-flash: ")) && flash.err().contains(says),
           qPrintable(flash.err()));
  QCOMPARE(flash.out(), QString());
  QCOMPARE(plainFilesIn(bench.working()), QStringList());
  QVERIFY(!holdsTheFirmware(device.flash()));
}

// Two runs at once would stage over each other's files: the second is
// turned away with 3 while the first goes on.
void FactoryTest::aSecondRunIsTurnedAway() {
  Bench bench;
  QVERIFY(bench.isValid());
  Flash first(bench, {QStringLiteral("--watch")});
  QVERIFY(bench.prepared());
  Flash second(bench, {QStringLiteral("--watch")});
  QCOMPARE(second.exitCode(), 3);
  QVERIFY2(second.err().contains(QStringLiteral("Another nemora01-flash")),
           qPrintable(second.err()));
  // The first run's files stayed: it is still prepared.
  QVERIFY(!plainFilesIn(bench.working()).isEmpty());
  first.signal(SIGTERM);
  QCOMPARE(first.exitCode(), 0);
  QCOMPARE(first.out(), QStringLiteral("0 written, 0 attempts failed\n"));
  QCOMPARE(plainFilesIn(bench.working()), QStringList());
}

// The wizard's lock of one running copy and the run's lock are in folders of
// their own: neither blocks the other.
void FactoryTest::theWizardAndTheRunKeepApart() {
  Bench bench;
  QVERIFY(bench.isValid());
  const nemora::UploaderLayout wizard =
      nemora::makeUploaderLayout(bench.temp(), nemora::kWorkingFolderName);
  std::optional<nemora::RunLock> wizardLock(std::in_place, wizard);
  QCOMPARE(wizardLock->state(), nemora::RunLock::State::Held);

  Device device(bench, QStringLiteral("device"), {QStringLiteral("--plugged")});
  QVERIFY(device.ready());
  Flash flash(bench, {QStringLiteral("--port"), device.port()});
  QCOMPARE(flash.exitCode(), 0);
  QVERIFY(holdsTheFirmware(device.flash()));

  // And a wizard that starts while a run is under way gets its lock.
  wizardLock.reset();
  Flash watching(bench, {QStringLiteral("--watch")});
  QVERIFY(bench.prepared());
  QCOMPARE(nemora::RunLock(wizard).state(), nemora::RunLock::State::Held);
  watching.signal(SIGINT);
  QCOMPARE(watching.exitCode(), 0);
}

QTEST_GUILESS_MAIN(FactoryTest)
#include "tst_factory.moc"
