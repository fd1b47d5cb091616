// Finding the device's port on the wizard's preparation and connect steps,
// through the simulated serial library loaded the way the updater loads
// libserialport.
#include <QTest>

#include "port_detection.h"
#include "serial_wizard.h"
#include "sim_ports_file.h"
#include "stdout_capture.h"

using nemora::WizardController;
using test_support::StdoutCapture;

class TestPortDetection : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase();
  void init();
  void detects_data();
  void detects();
  void errorEndsNext_data();
  void errorEndsNext();
  void addedNames_data();
  void addedNames();

 private:
  // One pass through steps 0 to 2, with the given ports listed on leaving
  // steps 1 and 2. Returns the diagnostic output of the last press.
  QString pass(WizardController& wizard, const QByteArrayList& before,
               const QByteArrayList& after);

  std::unique_ptr<SimPortsFile> ports_;
};

void TestPortDetection::initTestCase() {
  ports_ = std::make_unique<SimPortsFile>();
  useSimulatedSerialLibrary();
}

// QTest runs this before every row; an empty listing and a cleared lookup record keep one row's
// ports and probes out of the next.
void TestPortDetection::init() {
  ports_->write({});
  ports_->takeLookups();
}

// Each list is written just before the press that reads it: before while the wizard stands on step
// 1, after once it stands on step 2. The last press is made here and not by advanceTo, so that the
// capture holds its output alone.
QString TestPortDetection::pass(WizardController& wizard, const QByteArrayList& before,
                                const QByteArrayList& after) {
  advanceTo(wizard, 1);
  ports_->write(before);
  advanceTo(wizard, 2);
  ports_->write(after);
  StdoutCapture output;
  wizard.onNextPressed();
  return output.finish().text();
}

// The rows show the wizard's rule: it looks for new names when the second listing is exactly one
// longer than the first. Next is then enabled even if no name turns out to be new.
void TestPortDetection::detects_data() {
  // An earlier pass that found this port, or none.
  QTest::addColumn<QByteArray>("earlierDevice");
  QTest::addColumn<QByteArrayList>("before");
  QTest::addColumn<QByteArrayList>("after");
  QTest::addColumn<QStringList>("portsAfter");
  QTest::addColumn<QString>("devicePort");  // null: unset
  QTest::addColumn<bool>("nextEnabled");
  QTest::addColumn<QByteArrayList>("probed");
  QTest::addColumn<QString>("findLine");  // null: no such line

  QTest::newRow("no ports, then one")
      << QByteArray() << QByteArrayList{} << QByteArrayList{"/dev/ttyACM0"}
      << QStringList{"/dev/ttyACM0"} << "/dev/ttyACM0" << true << QByteArrayList{"/dev/ttyACM0"}
      << "DEBUG: Find device /dev/ttyACM0\n";
  // Both listings hold one port, so the device of the earlier pass stays in the state, yet Next is
  // disabled because this pass found nothing.
  QTest::newRow("same ports, earlier device kept")
      << QByteArray("/dev/ttyUSB7") << QByteArrayList{"/dev/ttyS0"} << QByteArrayList{"/dev/ttyS0"}
      << QStringList{"/dev/ttyS0"} << "/dev/ttyUSB7" << false << QByteArrayList{} << QString();
  QTest::newRow("same ports, none found yet")
      << QByteArray() << QByteArrayList{"COM1", "COM2"} << QByteArrayList{"COM1", "COM2"}
      << QStringList{"COM1", "COM2"} << QString() << false << QByteArrayList{} << QString();
  // The list grew by two, from one to three, so neither new port is taken or looked up.
  QTest::newRow("two new ports") << QByteArray() << QByteArrayList{"COM1"}
                                 << QByteArrayList{"COM1", "COM5", "COM6"}
                                 << QStringList{"COM1", "COM5", "COM6"} << QString() << false
                                 << QByteArrayList{} << QString();
  // Two ports become three, a growth of one, though COM1 left and two names came. COM6 and COM5
  // are each looked up in the order of the listing, and the last one stays as the device.
  QTest::newRow("one gone and two new: the later one wins")
      << QByteArray() << QByteArrayList{"COM1", "COM2"} << QByteArrayList{"COM6", "COM2", "COM5"}
      << QStringList{"COM6", "COM2", "COM5"} << "COM5" << true << QByteArrayList{"COM6", "COM5"}
      << "DEBUG: Find device COM5\n";
  // The count grows from one to two, which enables Next, but COM1 was there before, so no device
  // is set and no lookup made; the line prints null.
  QTest::newRow("one name listed twice, none found yet")
      << QByteArray() << QByteArrayList{"COM1"} << QByteArrayList{"COM1", "COM1"}
      << QStringList{"COM1", "COM1"} << QString() << true << QByteArrayList{}
      << "DEBUG: Find device null\n";
  QTest::newRow("one name listed twice, earlier device shown")
      << QByteArray("COM9") << QByteArrayList{"COM1"} << QByteArrayList{"COM1", "COM1"}
      << QStringList{"COM1", "COM1"} << "COM9" << true << QByteArrayList{}
      << "DEBUG: Find device COM9\n";
  QTest::newRow("names differ in letter case only")
      << QByteArray() << QByteArrayList{"COM3"} << QByteArrayList{"COM3", "com3"}
      << QStringList{"COM3", "com3"} << "com3" << true << QByteArrayList{"com3"}
      << "DEBUG: Find device com3\n";
  // The lookup gets the name as UTF-8, not the bytes that the library listed.
  QTest::newRow("Latin-1 name") << QByteArray() << QByteArrayList{}
                                << QByteArrayList{"/dev/tty\xe9"} << QStringList{"/dev/ttyé"}
                                << "/dev/ttyé" << true << QByteArrayList{"/dev/tty\xc3\xa9"}
                                << "DEBUG: Find device /dev/ttyé\n";
  // A failure with code 0 is not treated as an error: the two names in the file are dropped, the
  // empty result is shorter than the first listing, and the wizard still moves on.
  QTest::newRow("listing fails with code 0: an empty list")
      << QByteArray() << QByteArrayList{"COM1"}
      << QByteArrayList{"COM1", "COM4", "!fail-list 0 The operation completed successfully."}
      << QStringList{} << QString() << false << QByteArrayList{} << QString();
  // The device is set although its lookup failed, as code 0 again does not stop the press; compare
  // code 16 in errorEndsNext_data.
  QTest::newRow("lookup fails with code 0: goes on")
      << QByteArray() << QByteArrayList{"COM1"}
      << QByteArrayList{"COM1", "COM4", "!fail-lookup 0 The operation completed successfully."}
      << QStringList{"COM1", "COM4"} << "COM4" << true << QByteArrayList{"COM4"}
      << "DEBUG: Find device COM4\n";
}

void TestPortDetection::detects() {
  QFETCH(QByteArray, earlierDevice);
  QFETCH(QByteArrayList, before);
  QFETCH(QByteArrayList, after);
  QFETCH(QStringList, portsAfter);
  QFETCH(QString, devicePort);
  QFETCH(bool, nextEnabled);
  QFETCH(QByteArrayList, probed);
  QFETCH(QString, findLine);

  auto wizard = makeSerialWizard();
  // A null array means no earlier pass; with a port named, a full pass from an empty listing sets
  // it as the device first.
  if (!earlierDevice.isNull()) {
    pass(*wizard, {}, {earlierDevice});
    QCOMPARE(wizard->state().devicePort.value_or(QString()), QString::fromUtf8(earlierDevice));
    wizard->onBackPressed();
    // Drops the earlier pass's lookups, so that the record compared with probed covers the second
    // pass alone.
    ports_->takeLookups();
  }

  const QString output = pass(*wizard, before, after);

  const nemora::WizardState& state = wizard->state();
  QCOMPARE(state.currentStep, nemora::Step::Detection);
  QCOMPARE(state.progressRatio, 0.4);
  QStringList portsBefore;
  for (const QByteArray& name : before) portsBefore.append(QString::fromUtf8(name));
  QCOMPARE(state.portsBefore, portsBefore);
  QCOMPARE(state.portsAfter, portsAfter);
  QCOMPARE(state.devicePort.value_or(QString()), devicePort);
  // QString comparison holds a null string equal to an empty one, so the line before would also
  // accept a device set to an empty name.
  QCOMPARE(state.devicePort.has_value(), !devicePort.isNull());
  QCOMPARE(state.nextEnabled, nextEnabled);
  QCOMPARE(ports_->takeLookups(), probed);
  QCOMPARE(output.contains(QStringLiteral("DEBUG: Find device")), !findLine.isNull());
  if (!findLine.isNull()) QVERIFY2(output.endsWith(findLine), qPrintable(output));
}

// A failure with a nonzero code ends the press: the wizard stays on stuckOn and the failure is
// printed. The state columns show how far the press got before that.
void TestPortDetection::errorEndsNext_data() {
  QTest::addColumn<QByteArrayList>("before");
  QTest::addColumn<QByteArrayList>("after");
  QTest::addColumn<int>("stuckOn");
  QTest::addColumn<QStringList>("portsBefore");
  QTest::addColumn<QStringList>("portsAfter");
  QTest::addColumn<QString>("devicePort");
  QTest::addColumn<double>("progressRatio");
  QTest::addColumn<QString>("reported");

  // Every row starts after a pass that listed COM1, then COM1 and COM2.
  QTest::newRow("listing fails on leaving step 1")
      << QByteArrayList{"COM1", "!fail-list 5 Input/output error"} << QByteArrayList{} << 1
      << QStringList{"COM1"} << QStringList{"COM1", "COM2"} << "COM2" << 0.3
      << "Input/output error (error code 5)";
  // The failed listing yields no names, so COM3 never reaches the state: portsAfter and the device
  // are still those of the earlier pass.
  QTest::newRow("listing fails on leaving step 2")
      << QByteArrayList{"COM1"} << QByteArrayList{"COM1", "COM3", "!fail-list 13 Permission denied"}
      << 2 << QStringList{"COM1"} << QStringList{"COM1", "COM2"} << "COM2" << 0.4
      << "Permission denied (error code 13)";
  // Here the listing succeeded, so portsAfter and the device already hold COM3 when the lookup
  // fails; they are not rolled back.
  QTest::newRow("lookup fails after the new name is set")
      << QByteArrayList{"COM1"}
      << QByteArrayList{"COM1", "COM3", "!fail-lookup 16 Device or resource busy"} << 2
      << QStringList{"COM1"} << QStringList{"COM1", "COM3"} << "COM3" << 0.4
      << "Device or resource busy (error code 16)";
  QTest::newRow("lookup fails without a message")
      << QByteArrayList{"COM1"}
      << QByteArrayList{"COM1", "COM3", "!fail-lookup 16 busy", "!no-error-message"} << 2
      << QStringList{"COM1"} << QStringList{"COM1", "COM3"} << "COM3" << 0.4 << "no error message";
}

void TestPortDetection::errorEndsNext() {
  QFETCH(QByteArrayList, before);
  QFETCH(QByteArrayList, after);
  QFETCH(int, stuckOn);
  QFETCH(QStringList, portsBefore);
  QFETCH(QStringList, portsAfter);
  QFETCH(QString, devicePort);
  QFETCH(double, progressRatio);
  QFETCH(QString, reported);

  auto wizard = makeSerialWizard();
  // Fills the state with COM1, COM2 and a device, so that a value left alone can be told from one
  // that was overwritten or cleared.
  pass(*wizard, {"COM1"}, {"COM1", "COM2"});
  wizard->onBackPressed();
  advanceTo(*wizard, 1);
  ports_->write(before);
  // A row stuck on step 1 fails at the press below, so its after list is never written.
  if (stuckOn == 2) {
    advanceTo(*wizard, 2);
    ports_->write(after);
  }

  StdoutCapture output;
  wizard->onNextPressed();
  const QString printed = output.finish().text();

  const nemora::WizardState& state = wizard->state();
  QCOMPARE(nemora::stepIndex(state.currentStep), stuckOn);
  QCOMPARE(state.portsBefore, portsBefore);
  QCOMPARE(state.portsAfter, portsAfter);
  QCOMPARE(state.devicePort.value_or(QString()), devicePort);
  QCOMPARE(state.progressRatio, progressRatio);
  QVERIFY2(printed.contains(QStringLiteral("DEBUG: ")) && printed.contains(reported),
           qPrintable(printed));

  // Pressing again repeats the whole action, and advances once the library
  // no longer fails.
  QByteArrayList healed = stuckOn == 1 ? before : after;
  // Lines starting with ! are orders to the simulated library; without them COM1, COM3 and a
  // !fail-lookup line become a plain listing of COM1 and COM3.
  healed.removeIf([](const QByteArray& line) { return line.startsWith('!'); });
  ports_->write(healed);
  wizard->onNextPressed();
  QCOMPARE(nemora::stepIndex(wizard->state().currentStep), stuckOn + 1);
}

// The rule for a new name, whatever the counts: the command-line updater
// writes every port that appears, also several between two listings.
void TestPortDetection::addedNames_data() {
  QTest::addColumn<QStringList>("before");
  QTest::addColumn<QStringList>("after");
  QTest::addColumn<QStringList>("added");
  QTest::newRow("none before") << QStringList{} << QStringList{"COM5"} << QStringList{"COM5"};
  QTest::newRow("two at once, in the later list's order")
      << QStringList{"COM1"} << QStringList{"COM6", "COM1", "COM5"} << QStringList{"COM6", "COM5"};
  QTest::newRow("one gone, one new")
      << QStringList{"COM1", "COM2"} << QStringList{"COM2", "COM3"} << QStringList{"COM3"};
  QTest::newRow("only gone") << QStringList{"COM1", "COM2"} << QStringList{"COM2"} << QStringList{};
  QTest::newRow("letter case counts")
      << QStringList{"com5"} << QStringList{"COM5"} << QStringList{"COM5"};
  // Membership decides, not the count: the same kind of listing enables Next in the wizard, yet
  // adds no name here.
  QTest::newRow("a name listed twice is not new")
      << QStringList{"/dev/ttyS0"} << QStringList{"/dev/ttyS0", "/dev/ttyS0"} << QStringList{};
}

void TestPortDetection::addedNames() {
  QFETCH(QStringList, before);
  QFETCH(QStringList, after);
  QFETCH(QStringList, added);
  QCOMPARE(nemora::addedPortNames(before, after), added);
}

QTEST_GUILESS_MAIN(TestPortDetection)
#include "tst_port_detection.moc"
