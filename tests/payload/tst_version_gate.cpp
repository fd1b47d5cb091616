// isFirmwareVersionSupported: the version candidate in the firmware's file name.

#include <QTest>

#include "stdout_capture.h"
#include "version_gate.h"

using test_support::StdoutCapture;

class TestVersionGate : public QObject {
  Q_OBJECT

 private slots:
  void judgesTheFileName_data();
  void judgesTheFileName();
  void defaultsToTheFirmwareFileName();
};

// The rows fix the candidate rule: a run of exactly three or four ASCII digits with some other
// character on both sides. The first two digits become the first two parts and the rest stays
// together, so 1100 gives 1.1.00 and 110 gives 1.1.0.
void TestVersionGate::judgesTheFileName_data() {
  QTest::addColumn<QString>("fileName");
  QTest::addColumn<QString>("dotted");  // empty: no candidate, nothing printed
  QTest::addColumn<bool>("supported");

  QTest::newRow("four digits") << "Nemora01_V1100.enc"
                               << "1.1.00" << true;
  QTest::newRow("three digits") << "Nemora01_V110.enc"
                                << "1.1.0" << true;
  // The run counts as a whole: no four digits are picked out of 11000, since a digit is not a
  // delimiter.
  QTest::newRow("five digits") << "Nemora01_V11000.enc"
                               << "" << false;
  QTest::newRow("two digits") << "Nemora01_V11.enc"
                              << "" << false;
  // The 01 of the model number is too short to be a candidate, so it cannot stand in for a missing
  // version.
  QTest::newRow("only the model number") << "Nemora01.enc"
                                         << "" << false;
  QTest::newRow("nothing before the digits") << "1100.enc"
                                             << "" << false;
  QTest::newRow("nothing after the digits") << "Nemora01_V1100"
                                            << "" << false;
  // Both 123 and 4567 qualify, and the later one wins.
  QTest::newRow("last of two candidates") << "A123_B4567.enc"
                                          << "4.5.67" << true;
  // The match on _123_ uses up the underscore that 456 would need in front of it, so 456 is no
  // candidate and 1.2.3 stays the last one.
  QTest::newRow("delimiter consumed by the first") << "x_123_456_.enc"
                                                   << "1.2.3" << true;
  QTest::newRow("letters as delimiters") << "vV1234x"
                                         << "1.2.34" << true;
  QTest::newRow("empty name") << ""
                              << "" << false;
  // Only ASCII digits are digits: an Arabic-Indic digit is a delimiter.
  QTest::newRow("non-ASCII digit delimiter")
      << QStringLiteral("x\u0663123_.enc") << "1.2.3" << true;
  // These characters are the digits 1, 1, 0, 0 in another script, so a digit test that accepts all
  // of Unicode would wrongly find 1.1.00 here.
  QTest::newRow("non-ASCII digits are no version")
      << QStringLiteral("V\u0661\u0661\u0660\u0660.enc") << "" << false;
  // The delimiter is a surrogate pair, two UTF-16 units, on each side of the digits; it must serve
  // whether the matcher works by unit or by code point.
  QTest::newRow("delimiter outside the BMP") << QStringLiteral(
                                                    "V\U0001F600"
                                                    "1100\U0001F600")
                                             << "1.1.00" << true;
}

void TestVersionGate::judgesTheFileName() {
  QFETCH(QString, fileName);
  QFETCH(QString, dotted);
  QFETCH(bool, supported);

  StdoutCapture capture;
  const bool result = nemora::isFirmwareVersionSupported(fileName);
  // The capture ends before the first check, so the lines hold only what the call printed.
  const QStringList lines = capture.finish().lines();

  QCOMPARE(result, supported);
  // The version that the command-line updater records is the one printed.
  QCOMPARE(nemora::firmwareVersion(fileName).value_or(QString()), dotted);
  if (dotted.isEmpty()) {
    QCOMPARE(lines, QStringList());
  } else {
    QCOMPARE(lines, QStringList{QStringLiteral("DEBUG: Firmware version string ") + dotted});
  }
}

void TestVersionGate::defaultsToTheFirmwareFileName() {
  StdoutCapture capture;
  // Called without an argument, the function judges its default file name. The version expected
  // below belongs to that name, so the two have to change together.
  QVERIFY(nemora::isFirmwareVersionSupported());
  QCOMPARE(capture.finish().lines(),
           QStringList{QStringLiteral("DEBUG: Firmware version string 1.1.00")});
}

QTEST_GUILESS_MAIN(TestVersionGate)
#include "tst_version_gate.moc"
