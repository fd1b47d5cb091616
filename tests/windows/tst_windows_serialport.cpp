// Our serialport.dll under Wine: its eight functions, called from
// serialport_scenarios.exe, against the serial ports that the registry lists
// (HKLM\HARDWARE\DEVICEMAP\SERIALCOMM, set with `wine reg` for each row and
// put back as it was afterwards) and the devices of the Ports class (planted
// for a row under HKLM\SYSTEM\CurrentControlSet\Enum\USB, where Wine's
// SetupAPI finds them, and removed again); and its export and import tables.
#include <QtTest>

#include <utility>

#include "wine_harness.h"

namespace {

const QString kSerialComm = QStringLiteral("HKLM\\HARDWARE\\DEVICEMAP\\SERIALCOMM");
const QString kScenarios = QStringLiteral("serialport_scenarios.exe");
// A USB serial adapter's devices, one key per instance. Wine's SetupAPI takes
// a key there with a ClassGUID as a present device of that class.
const QString kUsbDevices = QStringLiteral("HKLM\\SYSTEM\\CurrentControlSet\\Enum\\USB");
// Rows plant their instance keys directly below this one, so 0001 becomes a subkey of it. A row
// may plant here even when the key or its parent is absent; init() notes which of the two existed
// so that cleanup() can tell what to remove.
const QString kAdapterDevices = kUsbDevices + QStringLiteral("\\VID_10C4&PID_EA60");
const QString kPortsClass = QStringLiteral("{4d36e978-e325-11ce-bfc1-08002be10318}");
// Used in two ways: as a Windows path, it is the first argument of the scenarios program; as a
// native path, it is what objdump reads.
const QString kLibrary = QStringLiteral(NEMORA_SERIALPORT_DLL_UNDER_TEST);

// Runs `wine reg ARGUMENTS`; its exit code, or -1 when it did not end. A
// failure is shown unless it is expected.
enum class Expect { Success, Either };
// Either is for calls where failing is a normal answer, such as asking for a key that may be
// absent. Channels are merged so that the warning shows what reg wrote to either stream.
int reg(const QStringList& arguments, Expect expect = Expect::Success) {
  QProcess process;
  process.setProcessChannelMode(QProcess::MergedChannels);
  process.start(wine::launcher(), QStringList{QStringLiteral("reg")} + arguments);
  // Also false when the launcher could not be started, so that case gives -1 too. After a timeout
  // the process is killed and then waited for, so that it has ended before the QProcess object is
  // destroyed.
  if (!process.waitForFinished(60000)) {
    process.kill();
    process.waitForFinished();
    return -1;
  }
  // An exit code means something only after a normal exit; a crash is mapped to -1 so that it
  // cannot pass for success.
  const int code = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
  if (code != 0 && expect == Expect::Success) {
    qWarning().noquote() << "reg" << arguments.join(QLatin1Char(' ')) << "ended with" << code
                         << process.readAll().trimmed();
  }
  return code;
}

// Only exit code 0 counts as present. A missing key makes the query fail, which is no cause for a
// warning here, hence Either.
bool keyExists(const QString& key = kSerialComm) {
  return reg({QStringLiteral("query"), key}, Expect::Either) == 0;
}

// Empty parts are dropped, so the output's final newline adds no extra entry:
// "list=0\nport=COM5\n" gives two lines.
QStringList lines(const QByteArray& output) {
  return QString::fromUtf8(output).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

// All steps go to one run of the program, in order. Rows rely on this: a deny-reading step still
// holds for the list and lookup steps after it.
wine::Result runScenarios(const QStringList& steps) {
  return wine::Session(QStringLiteral("serialport"))
      .run(kScenarios, QStringList{wine::windowsPath(kLibrary)} + steps);
}

// The section of `objdump -p` that follows heading, up to its first empty line.
QStringList peSection(const QString& dump, const QString& heading) {
  QStringList section;
  bool inside = false;
  for (const QString& line : dump.split(QLatin1Char('\n'))) {
    // The order of these three checks matters. Empty lines before the heading do not end the
    // search, and the heading itself is not collected because inside turns true only after the
    // collecting step. Without the heading the result is empty.
    if (inside && line.trimmed().isEmpty()) break;
    if (inside) section << line.trimmed();
    if (line.startsWith(heading)) inside = true;
  }
  return section;
}

// A failed run is not reported here; it shows as empty text, which matches neither the expected
// exports nor the expected imports.
QString objdump() {
  QProcess process;
  process.start(QStringLiteral(NEMORA_MINGW_OBJDUMP), {QStringLiteral("-p"), kLibrary});
  process.waitForFinished(60000);
  return QString::fromUtf8(process.readAllStandardOutput());
}

}  // namespace

// Qt Test calls init() and cleanup() around each row of calls() and around the two table tests.
// init() records what the registry holds, calls() changes it for the row and runs the scenarios,
// and cleanup() uses the recorded flags, the saved export and plantedDevices to undo the changes.
// The real registry of the Wine prefix is changed, so a new step that writes elsewhere needs its
// own undoing in cleanup().
class TestWindowsSerialport : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() {
    const QString missing = wine::missingPrerequisite();
    QVERIFY2(missing.isEmpty(), qPrintable(missing));
    QVERIFY2(QFile::exists(kLibrary), qPrintable(kLibrary + QStringLiteral(" is not built")));
    // The export that cleanup() restores from is kept in this folder, so no row may run without
    // it.
    QVERIFY(saved.isValid());
  }

  void init() {
    // These flags have to be taken before the row plants anything. Later, the row's own keys would
    // count as having been there, and cleanup() would leave them behind.
    usbDevicesExisted = keyExists(kUsbDevices);
    adapterDevicesExisted = keyExists(kAdapterDevices);
    keyExisted = keyExists();
    // An absent key has nothing to export; cleanup() then restores its absence instead. /y
    // overwrites the file that the row before left under the same name.
    if (keyExisted) {
      QCOMPARE(reg({QStringLiteral("export"), kSerialComm, wine::windowsPath(savedFile()),
                    QStringLiteral("/y")}),
               0);
    }
  }

  void cleanup() {
    // The planted devices go first, so that a failure below leaves none.
    for (const QString& device : std::exchange(plantedDevices, {})) {
      // Deleting the instance key takes its Device Parameters subkey along. The member list was
      // emptied before the loop, so the next row starts with none even if this check fails and
      // returns.
      QCOMPARE(reg({QStringLiteral("delete"), device, QStringLiteral("/f")}), 0);
    }
    // Removes the highest key that the row brought into being. If Enum\USB was absent, it goes
    // whole, with the adapter's key in it; if only the adapter's key was absent, just that goes;
    // if both were there, both stay. Rows without devices create neither, so a failing delete is
    // accepted.
    if (!usbDevicesExisted) {
      reg({QStringLiteral("delete"), kUsbDevices, QStringLiteral("/f")}, Expect::Either);
    } else if (!adapterDevicesExisted) {
      reg({QStringLiteral("delete"), kAdapterDevices, QStringLiteral("/f")}, Expect::Either);
    }
    QCOMPARE(keyExists(kAdapterDevices), adapterDevicesExisted);

    // The key as the row found it: its values, or its absence.
    if (!keyExisted) {
      // The row may have deleted the key itself, so the exit code says little; the query after it
      // decides.
      reg({QStringLiteral("delete"), kSerialComm, QStringLiteral("/f")}, Expect::Either);
      QVERIFY(!keyExists());
      return;
    }
    // The row may have deleted the key, and clearing its values needs one that exists. The
    // clearing is needed because an import only adds and overwrites: a \Device\Serial8 that the
    // row added would otherwise survive it.
    QVERIFY(makeKey());
    QCOMPARE(
        reg({QStringLiteral("delete"), kSerialComm, QStringLiteral("/va"), QStringLiteral("/f")}),
        0);
    // `reg import` ends with 0 even when it fails: compare an export instead.
    reg({QStringLiteral("import"), wine::windowsPath(savedFile())});
    const QString check = saved.filePath(QStringLiteral("check.reg"));
    QCOMPARE(reg({QStringLiteral("export"), kSerialComm, wine::windowsPath(check),
                  QStringLiteral("/y")}),
             0);
    QCOMPARE(contents(check), contents(savedFile()));
  }

  void calls_data() {
    QTest::addColumn<bool>("keyPresent");
    // The key's values, NAME=DATA: a string, or a number for dword:N.
    QTest::addColumn<QStringList>("values");
    // The Ports class's devices, INSTANCE=PORTNAME: the device's PortName, or
    // (no value) for a device key without one, or (no key) for a device
    // without the key.
    QTest::addColumn<QStringList>("devices");
    // Steps are NAME or NAME:ARGUMENT, and calls() compares the printed lines in full and in
    // order. In them 0 is success, -1 an argument error and -2 a system error. A successful list
    // is followed by one port= line for each port, a list that fails with -2 by ports=null.
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<QStringList>("expected");

    const QStringList com5{QStringLiteral("\\Device\\Serial4=COM5")};

    QTest::newRow("no key: no ports, and no name is a port")
        << false << QStringList{} << QStringList{} << QStringList{"list", "lookup:COM1", "error"}
        << QStringList{"list=0", "lookup COM1=-1 port=null", "error=0 Success."};
    // Differs from the row above in that the key can be opened but holds nothing; both must count
    // as success with an empty list.
    QTest::newRow("a key without values: no ports")
        << true << QStringList{} << QStringList{} << QStringList{"list", "lookup:COM1"}
        << QStringList{"list=0", "lookup COM1=-1 port=null"};
    QTest::newRow("one port: listed, and found by its name in any case, keeping the asked name")
        << true << com5 << QStringList{} << QStringList{"list", "lookup:COM5", "lookup:com5"}
        << QStringList{"list=0", "port=COM5", "lookup COM5=0 port=COM5", "lookup com5=0 port=com5"};
    // Wine gives the values in the order of their names, whatever order
    // they were added in; the list keeps that order, not the COM numbers'.
    QTest::newRow("several ports, in the registry's order")
        << true
        << QStringList{"\\Device\\Serial4=COM5", "\\Device\\Serial0=COM9", "\\Device\\Serial2=COM3"}
        << QStringList{} << QStringList{"list", "lookup:COM9", "lookup:COM3", "lookup:Com5"}
        << QStringList{"list=0",
                       "port=COM9",
                       "port=COM3",
                       "port=COM5",
                       "lookup COM9=0 port=COM9",
                       "lookup COM3=0 port=COM3",
                       "lookup Com5=0 port=Com5"};
    // Near misses of the one listed port: COM55 would pass a comparison of beginnings, \\.\COM5 is
    // the path that opens the port, and \Device\Serial4 is the registry value's name, not its
    // data.
    QTest::newRow("names that are not listed: an argument error, no port, no system error")
        << true << com5 << QStringList{} << QStringList{"lookup:COM7",
                                                        "lookup:COM55",
                                                        "lookup:\\\\.\\COM5",
                                                        "lookup:\\Device\\Serial4",
                                                        "lookup:",
                                                        "error"}
        << QStringList{"lookup COM7=-1 port=null",
                       "lookup COM55=-1 port=null",
                       "lookup \\\\.\\COM5=-1 port=null",
                       "lookup \\Device\\Serial4=-1 port=null",
                       "lookup =-1 port=null",
                       "error=0 Success."};
    QTest::newRow("null arguments: an argument error, and a null port pointer")
        << true << com5 << QStringList{}
        << QStringList{"list:null", "lookup:null", "lookup-into-null:COM5", "name:null"}
        << QStringList{"list(null)=-1", "lookup(null)=-1 port=null", "lookup COM5 into null=-1",
                       "name(null)=null"};
    QTest::newRow("freeing a null list and a null port does nothing")
        << true << com5 << QStringList{} << QStringList{"free:null", "list"}
        << QStringList{"free(null)=done", "list=0", "port=COM5"};
    QTest::newRow("a name beyond ASCII comes and goes as UTF-8")
        << true << QStringList{"\\Device\\Serial7=ポート 5"} << QStringList{}
        << QStringList{"list", "lookup:ポート 5", "lookup:ポート5"}
        << QStringList{"list=0", "port=ポート 5", "lookup ポート 5=0 port=ポート 5",
                       "lookup ポート5=-1 port=null"};
    // A number, an empty string and a string with an unpaired surrogate,
    // which no UTF-8 name could stand for.
    QTest::newRow("values that name no port are passed over")
        << true
        << QStringList{"\\Device\\Serial4=COM5", "\\Device\\Serial5=dword:6", "\\Device\\Serial6="}
        << QStringList{} << QStringList{"set:\\Device\\Serial7=COM\\ud8008", "list", "lookup:"}
        << QStringList{"set=0", "list=0", "port=COM5", "lookup =-1 port=null"};
    // The last lookup fails as well, with -1, yet the error after it is 0: an argument error also
    // replaces the system error 5 of the call before.
    QTest::newRow(
        "an unreadable key: a system error with its code and message, until the next call")
        << true << com5 << QStringList{}
        << QStringList{"deny-reading", "list",          "error",       "lookup:COM5",
                       "error",        "allow-reading", "lookup:COM7", "error"}
        << QStringList{"deny-reading=0",
                       "list=-2",
                       "ports=null",
                       "error=5 Access denied.",
                       "lookup COM5=-2 port=null",
                       "error=5 Access denied.",
                       "allow-reading=0",
                       "lookup COM7=-1 port=null",
                       "error=0 Success."};

    // The Ports class's devices, after SERIALCOMM's ports.
    QTest::newRow("a Ports device that SERIALCOMM lacks: listed after its ports, and found by name")
        << true << com5 << QStringList{"0001=COM12"}
        << QStringList{"list", "lookup:COM12", "lookup:com12"}
        << QStringList{"list=0", "port=COM5", "port=COM12", "lookup COM12=0 port=COM12",
                       "lookup com12=0 port=com12"};
    QTest::newRow("no SERIALCOMM: the Ports devices alone")
        << false << QStringList{} << QStringList{"0001=COM12"}
        << QStringList{"list", "lookup:COM12"}
        << QStringList{"list=0", "port=COM12", "lookup COM12=0 port=COM12"};
    // Six entries make three ports. 0001 repeats COM5 in another case, 0002 repeats COM9 exactly,
    // and 0004 repeats the COM12 of 0003, whose spelling is kept because it came first.
    QTest::newRow("a port in both, in another case, or on two devices: listed once, as first named")
        << true << QStringList{"\\Device\\Serial4=COM5", "\\Device\\Serial8=COM9"}
        << QStringList{"0001=com5", "0002=COM9", "0003=COM12", "0004=Com12"}
        << QStringList{"list", "lookup:com9", "lookup:cOm12"}
        << QStringList{"list=0",
                       "port=COM5",
                       "port=COM9",
                       "port=COM12",
                       "lookup com9=0 port=com9",
                       "lookup cOm12=0 port=cOm12"};
    // The final error=0 matters here: a device key or PortName that is absent is passed over,
    // while one that may not be read, as in the next row, is a system error.
    QTest::newRow("devices without a name, or with a printer port's, add nothing")
        << true << com5
        << QStringList{"0001=(no key)", "0002=(no value)", "0003=", "0004=LPT1", "0005=COM12"}
        << QStringList{"list", "lookup:LPT1", "error"}
        << QStringList{"list=0", "port=COM5", "port=COM12", "lookup LPT1=-1 port=null",
                       "error=0 Success."};
    // The list fails as a whole instead of giving COM5 alone. COM12 gives -2, not -1, as its
    // absence cannot be established, while COM5 is found in SERIALCOMM without needing the
    // devices. The path in the step has no HKLM in front.
    QTest::newRow("an unreadable device key: a system error, but SERIALCOMM's ports are still found")
        << true << com5 << QStringList{"0001=COM12"}
        << QStringList{"deny-reading:SYSTEM\\CurrentControlSet\\Enum\\USB\\VID_10C4&PID_EA60"
                       "\\0001\\Device Parameters",
                       "list", "error", "lookup:COM12", "lookup:COM5", "allow-reading", "list"}
        << QStringList{"deny-reading=0",
                       "list=-2",
                       "ports=null",
                       "error=5 Access denied.",
                       "lookup COM12=-2 port=null",
                       "lookup COM5=0 port=COM5",
                       "allow-reading=0",
                       "list=0",
                       "port=COM5",
                       "port=COM12"};

    // A driver may change SERIALCOMM at any moment, also while the DLL walks
    // its values one index after the other.
    const QStringList three{"\\Device\\Serial2=COM3", "\\Device\\Serial4=COM5",
                            "\\Device\\Serial6=COM7"};
    // When Serial2 goes, COM5 moves from index 1 to index 0, so a walk that carries on at index 1
    // would get COM7 and miss COM5. The second walk is undisturbed, hence walks=2.
    QTest::newRow("a port removed during the walk: walked again, and no port that stays is missed")
        << true << three << QStringList{}
        << QStringList{"remove-during-walk:\\Device\\Serial2", "list", "walks"}
        << QStringList{"remove-during-walk=0", "list=0", "port=COM5", "port=COM7", "walks=2"};
    // The number of walks is bounded, so a key that never settles still gives a result, and with 0
    // rather than an error. Serial6 shows COM104 in place of the row's COM7, as its data changed
    // meanwhile.
    QTest::newRow("a key that changes during every walk: the last of four walks")
        << true << three << QStringList{}
        << QStringList{"change-during-every-walk:\\Device\\Serial6", "list", "walks"}
        << QStringList{"change-during-every-walk=0",
                       "list=0",
                       "port=COM3",
                       "port=COM5",
                       "port=COM104",
                       "walks=4"};
  }

  void calls() {
    QFETCH(bool, keyPresent);
    QFETCH(QStringList, values);
    QFETCH(QStringList, devices);
    QFETCH(QStringList, steps);
    QFETCH(QStringList, expected);

    if (!keyPresent) {
      QCOMPARE(reg({QStringLiteral("delete"), kSerialComm, QStringLiteral("/f")}), 0);
      QVERIFY(!keyExists());
    } else {
      // init() may have found no key, so it is made if needed; values already in it are then
      // cleared, so that only the row's own can be listed.
      QVERIFY(makeKey());
      QCOMPARE(
          reg({QStringLiteral("delete"), kSerialComm, QStringLiteral("/va"), QStringLiteral("/f")}),
          0);
      for (const QString& value : values) {
        // Splits at the first equals sign. "\Device\Serial5=dword:6" gives the data "dword:6",
        // whose six-character prefix is cut off to store 6 as a REG_DWORD; "\Device\Serial6="
        // stores an empty REG_SZ.
        const qsizetype equals = value.indexOf(QLatin1Char('='));
        const QString name = value.left(equals);
        const QString data = value.mid(equals + 1);
        const bool number = data.startsWith(QStringLiteral("dword:"));
        QCOMPARE(reg({QStringLiteral("add"), kSerialComm, QStringLiteral("/v"), name,
                      QStringLiteral("/t"),
                      number ? QStringLiteral("REG_DWORD") : QStringLiteral("REG_SZ"),
                      QStringLiteral("/d"), number ? data.mid(6) : data, QStringLiteral("/f")}),
                 0);
      }
    }

    for (const QString& device : devices) {
      const qsizetype equals = device.indexOf(QLatin1Char('='));
      const QString key = kAdapterDevices + QLatin1Char('\\') + device.left(equals);
      const QString portName = device.mid(equals + 1);
      // cleanup() deletes every key in plantedDevices, so a key that was there before must not get
      // into that list. The new key is listed before it is written, so that it is also removed
      // when a later step of the planting fails.
      QVERIFY2(!keyExists(key), qPrintable(key + QStringLiteral(" is there already")));
      plantedDevices << key;
      QCOMPARE(addString(key, QStringLiteral("ClassGUID"), kPortsClass), 0);
      const QString parameters = key + QStringLiteral("\\Device Parameters");
      // "0002=(no value)" creates Device Parameters without a PortName, "0001=(no key)" creates
      // nothing below the device, and "0003=" falls to the last branch, which stores an empty
      // PortName.
      if (portName == QStringLiteral("(no value)")) {
        QCOMPARE(reg({QStringLiteral("add"), parameters, QStringLiteral("/f")}), 0);
      } else if (portName != QStringLiteral("(no key)")) {
        QCOMPARE(addString(parameters, QStringLiteral("PortName"), portName), 0);
      }
    }

    const wine::Result result = runScenarios(steps);
    QVERIFY2(result.finished, "serialport_scenarios.exe did not end");
    QCOMPARE(result.exitCode, 0);
    QCOMPARE(lines(result.output), expected);
  }

  void exportsExactlyTheEightFunctions() {
    QStringList exported;
    // Takes the name from a line such as "[   0] sp_free_port". A line of another form fails the
    // test instead of being skipped, so no export can go unnoticed.
    static const QRegularExpression entry(QStringLiteral("^\\[\\s*\\d+\\]\\s+(\\S+)$"));
    for (const QString& line :
         peSection(objdump(), QStringLiteral("[Ordinal/Name Pointer] Table"))) {
      const QRegularExpressionMatch match = entry.match(line);
      QVERIFY2(match.hasMatch(), qPrintable(line));
      exported << match.captured(1);
    }
    exported.sort();
    QCOMPARE(exported, (QStringList{"sp_free_error_message", "sp_free_port", "sp_free_port_list",
                                    "sp_get_port_by_name", "sp_get_port_name", "sp_last_error_code",
                                    "sp_last_error_message", "sp_list_ports"}));
  }

  void needsOnlyWindowsOwnDlls() {
    // Linked statically against the mingw runtime: nothing of it is imported.
    // The registry's and SetupAPI's DLLs are Windows' own.
    QStringList imported;
    for (const QString& line : objdump().split(QLatin1Char('\n'))) {
      const QString trimmed = line.trimmed();
      if (trimmed.startsWith(QStringLiteral("DLL Name:"))) {
        // "DLL Name:" has nine characters; what follows is trimmed and put in lower case, as the
        // case of DLL names does not matter to Windows. Sorting then makes the order of the import
        // table irrelevant.
        imported << trimmed.mid(9).trimmed().toLower();
      }
    }
    imported.sort();
    QCOMPARE(imported, (QStringList{"advapi32.dll", "kernel32.dll", "msvcrt.dll", "setupapi.dll"}));
  }

 private:
  QString savedFile() const { return saved.filePath(QStringLiteral("serialcomm.reg")); }

  static QByteArray contents(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
  }

  // SERIALCOMM, made again as Windows keeps it when a row has deleted it.
  static bool makeKey() {
    // An existing key is left as it is, values included, which is why callers clear the values
    // afterwards. A key just made is queried again, so true means that it is really there.
    if (keyExists()) return true;
    const wine::Result result = runScenarios({QStringLiteral("create-key")});
    return lines(result.output) == QStringList{QStringLiteral("create-key=0")} && keyExists();
  }

  // reg add also creates the key when it is missing. /f overwrites without asking; a question
  // would leave the process waiting for an answer.
  static int addString(const QString& key, const QString& name, const QString& data) {
    return reg({QStringLiteral("add"), key, QStringLiteral("/v"), name, QStringLiteral("/t"),
                QStringLiteral("REG_SZ"), QStringLiteral("/d"), data, QStringLiteral("/f")});
  }

  // One folder for the whole test run, removed with the test object; init() writes the saved
  // export anew for each row that finds the key.
  QTemporaryDir saved;
  bool keyExisted = false;
  bool usbDevicesExisted = false;
  bool adapterDevicesExisted = false;
  // Full registry paths of the device keys that the current row has planted; filled by calls() and
  // emptied by cleanup().
  QStringList plantedDevices;
};

QTEST_GUILESS_MAIN(TestWindowsSerialport)
#include "tst_windows_serialport.moc"
