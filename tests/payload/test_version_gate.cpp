// checkFirmwareVersion: the version candidate in the firmware's file name.

#include <QTest>

#include "process_values.h"
#include "stdout_capture.h"
#include "version_gate.h"

using test_support::StdoutCapture;

// Qt Test runs judgesTheFileName once per row of its _data slot. The tests share the process-wide
// processValues, so both set firmwareVersion before the call.
class TestVersionGate : public QObject {
  Q_OBJECT

 private slots:
  void judgesTheFileName_data();
  void judgesTheFileName();
  void defaultsToTheFirmwareFileName();
};

void TestVersionGate::judgesTheFileName_data() {
  QTest::addColumn<QString>("fileName");
  QTest::addColumn<QString>("dotted");  // empty: no candidate, nothing stored
  QTest::addColumn<bool>("unsupported");

  // The first two digits become a part each and the rest the last part: 1100 gives 1, 1 and 00, so
  // the zeros survive.
  QTest::newRow("four digits") << "Nemora01_V1100.enc"
                               << "1.1.00" << false;
  QTest::newRow("three digits") << "Nemora01_V110.enc"
                                << "1.1.0" << false;
  // Runs of five or two digits are rejected whole; 11000 is not cut down to 1100.
  QTest::newRow("five digits") << "Nemora01_V11000.enc"
                               << "" << true;
  QTest::newRow("two digits") << "Nemora01_V11.enc"
                              << "" << true;
  QTest::newRow("only the model number") << "Nemora01.enc"
                                         << "" << true;
  QTest::newRow("nothing before the digits") << "1100.enc"
                                             << "" << true;
  QTest::newRow("nothing after the digits") << "Nemora01_V1100"
                                            << "" << true;
  QTest::newRow("last of two candidates") << "A123_B4567.enc"
                                          << "4.5.67" << false;
  // The match _123_ uses up the underscore that 456 would need in front of it, so 123 stays the
  // last candidate.
  QTest::newRow("delimiter consumed by the first") << "x_123_456_.enc"
                                                   << "1.2.3" << false;
  QTest::newRow("letters as delimiters") << "vV1234x"
                                         << "1.2.34" << false;
  QTest::newRow("empty name") << ""
                              << "" << true;
  // Only ASCII digits are digits: an Arabic-Indic digit is a delimiter.
  QTest::newRow("non-ASCII digit delimiter")
      << QStringLiteral("x\u0663123_.enc") << "1.2.3" << false;
  QTest::newRow("non-ASCII digits are no version")
      << QStringLiteral("V\u0661\u0661\u0660\u0660.enc") << "" << true;
  // The delimiter is one code point but two UTF-16 units in a QString.
  QTest::newRow("delimiter outside the BMP") << QStringLiteral(
                                                    "V\U0001F600"
                                                    "1100\U0001F600")
                                             << "1.1.00" << false;
}

void TestVersionGate::judgesTheFileName() {
  QFETCH(QString, fileName);
  QFETCH(QString, dotted);
  QFETCH(bool, unsupported);
  // A marker that no row yields: a rejected name must leave it in place, so a cleared or
  // overwritten value shows.
  const QString previous = QStringLiteral("previous value");
  nemora::processValues().firmwareVersion = previous;

  StdoutCapture capture;
  const bool result = nemora::checkFirmwareVersion(fileName);
  // Ends the capture before the comparisons, so that Qt Test's failure messages go to the real
  // output.
  const QStringList lines = capture.finish().lines();

  QCOMPARE(result, unsupported);
  if (dotted.isEmpty()) {
    QCOMPARE(nemora::processValues().firmwareVersion, previous);
    QCOMPARE(lines, QStringList());
  } else {
    QCOMPARE(nemora::processValues().firmwareVersion, dotted);
    QCOMPARE(lines, QStringList{QStringLiteral("DEBUG: Firmware version string ") + dotted});
  }
}

// Calls without an argument; the default name must be accepted, which the function reports as
// false.
void TestVersionGate::defaultsToTheFirmwareFileName() {
  // Empties what an earlier row left, so 1.1.00 can only come from this call.
  nemora::processValues().firmwareVersion.clear();
  StdoutCapture capture;
  QVERIFY(!nemora::checkFirmwareVersion());
  capture.finish();
  QCOMPARE(nemora::processValues().firmwareVersion, QStringLiteral("1.1.00"));
}

QTEST_GUILESS_MAIN(TestVersionGate)
#include "test_version_gate.moc"
