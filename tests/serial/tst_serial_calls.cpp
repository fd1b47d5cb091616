// Listing and looking up ports through the simulated serial library, loaded
// the way the updater loads libserialport, and the result rule of the calls.
#include <QTest>

#include "serial_call.h"
#include "serial_error.h"
#include "serial_ports.h"
#include "sim_ports_file.h"

namespace {

// What a call is expected to do: return normally, raise a SerialError, or
// raise an error that has neither message nor code.
enum class Outcome { Returns, SerialError, Unexplained };

}  // namespace

// The macro lets QTest::addColumn and QFETCH carry an Outcome in a QVariant. It has to stand at
// global scope, so it comes after the unnamed namespace has closed.
Q_DECLARE_METATYPE(Outcome)

class TestSerialCalls : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase();
  void listing_data();
  void listing();
  void lookup_data();
  void lookup();
  void resultHandedBack_data();
  void resultHandedBack();

 private:
  // Adds the three columns checkOutcome fetches. They follow a table's own columns, so each row
  // streams outcome, message and code last, in that order.
  void addErrorColumns();
  // Runs the call and checks its outcome against the row's error columns.
  void checkOutcome(const std::function<void()>& call);

  std::unique_ptr<SimPortsFile> ports_;
};

void TestSerialCalls::initTestCase() {
  // One file serves the whole run. Each test writes its own lines before it calls the library, so
  // no row relies on the lines of another.
  ports_ = std::make_unique<SimPortsFile>();
  useSimulatedSerialLibrary();
}

void TestSerialCalls::addErrorColumns() {
  QTest::addColumn<Outcome>("outcome");
  QTest::addColumn<QString>("message");
  QTest::addColumn<int>("code");
}

// Whichever way the call ends, the branch reached compares its own Outcome with the row's. A row
// that expects SerialError therefore fails at the first comparison when the call simply returns.
void TestSerialCalls::checkOutcome(const std::function<void()>& call) {
  QFETCH(Outcome, outcome);
  QFETCH(QString, message);
  QFETCH(int, code);

  try {
    call();
    QCOMPARE(outcome, Outcome::Returns);
  } catch (const nemora::SerialError& error) {
    QCOMPARE(outcome, Outcome::SerialError);
    QCOMPARE(error.message(), message);
    QCOMPARE(error.code(), code);
    // An empty message is contained in any text, so for such a row the comparisons of message and
    // code above decide.
    QVERIFY2(QString::fromUtf8(error.what()).contains(message), error.what());
  } catch (const nemora::UnexplainedSerialError& error) {
    // The message and code columns are not looked at here; rows with this outcome fill them with
    // an empty string and 0.
    QCOMPARE(outcome, Outcome::Unexplained);
    QVERIFY2(QByteArray(error.what()).contains("no error message"), error.what());
  }
}

void TestSerialCalls::listing_data() {
  QTest::addColumn<QByteArrayList>("lines");
  QTest::addColumn<QStringList>("names");
  addErrorColumns();
  const auto ok = Outcome::Returns;

  QTest::newRow("no ports") << QByteArrayList{} << QStringList{} << ok << QString() << 0;
  // The names are neither sorted nor unique, so sorting them or dropping the second ttyS1 would
  // fail the row.
  QTest::newRow("in the library's order, duplicates kept")
      << QByteArrayList{"/dev/ttyS1", "/dev/ttyACM0", "/dev/ttyS1"}
      << QStringList{"/dev/ttyS1", "/dev/ttyACM0", "/dev/ttyS1"} << ok << QString() << 0;
  QTest::newRow("UTF-8 name") << QByteArrayList{"/dev/\xe3\x83\x9d\xe3\x83\xbc\xe3\x83\x88"}
                              << QStringList{"/dev/ポート"} << ok << QString() << 0;
  // The lone byte e9 is not valid UTF-8, so the expected é is its Latin-1 reading, whereas the row
  // above must be read as UTF-8.
  QTest::newRow("Latin-1 name") << QByteArrayList{"/dev/tty\xe9"} << QStringList{"/dev/ttyé"} << ok
                                << QString() << 0;
  // COM3 is in the file, yet no name is expected: code 0 makes the failed listing a normal return
  // with nothing in it.
  QTest::newRow("failure with code 0 is an empty list")
      << QByteArrayList{"COM3", "!fail-list 0 The operation completed successfully."}
      << QStringList{} << ok << QString() << 0;
  QTest::newRow("failure with a code")
      << QByteArrayList{"COM3", "!fail-list 5 Input/output error"} << QStringList{}
      << Outcome::SerialError << "Input/output error" << 5;
  // Any code other than 0 raises the error, not just a positive one.
  QTest::newRow("failure with a negative code")
      << QByteArrayList{"!fail-list -3 Odd failure"} << QStringList{} << Outcome::SerialError
      << "Odd failure" << -3;
  // An empty message is still a message: the outcome is a SerialError with code 13, not
  // Unexplained.
  QTest::newRow("failure with an empty message")
      << QByteArrayList{"!fail-list 13 "} << QStringList{} << Outcome::SerialError << QString()
      << 13;
  QTest::newRow("failure with a Latin-1 message")
      << QByteArrayList{"!fail-list 22 Argumento no v\xe1lido"} << QStringList{}
      << Outcome::SerialError << "Argumento no válido" << 22;
  QTest::newRow("failure without a message")
      << QByteArrayList{"!fail-list 5 Input/output error", "!no-error-message"} << QStringList{}
      << Outcome::Unexplained << QString() << 0;
  // The absent message outweighs code 0: the call raises instead of returning an empty list as it
  // does above.
  QTest::newRow("failure with code 0 and without a message")
      << QByteArrayList{"!fail-list 0 ignored", "!no-error-message"} << QStringList{}
      << Outcome::Unexplained << QString() << 0;
}

void TestSerialCalls::listing() {
  QFETCH(QByteArrayList, lines);
  QFETCH(QStringList, names);
  ports_->write(lines);

  // When the call throws, the assignment never happens and the list stays empty, which is why the
  // error rows expect no names.
  QStringList listed;
  checkOutcome([&] { listed = nemora::listPortNames(); });
  QCOMPARE(listed, names);
}

void TestSerialCalls::lookup_data() {
  QTest::addColumn<QByteArrayList>("lines");
  addErrorColumns();

  QTest::newRow("listed port") << QByteArrayList{"/dev/ttyACM0"} << Outcome::Returns << QString()
                               << 0;
  QTest::newRow("failure with code 0 goes on")
      << QByteArrayList{"/dev/ttyACM0", "!fail-lookup 0 ignored"} << Outcome::Returns << QString()
      << 0;
  QTest::newRow("failure with a code")
      << QByteArrayList{"/dev/ttyACM0", "!fail-lookup 16 Device or resource busy"}
      << Outcome::SerialError << "Device or resource busy" << 16;
  QTest::newRow("failure without a message")
      << QByteArrayList{"/dev/ttyACM0", "!fail-lookup 16 Device or resource busy",
                        "!no-error-message"}
      << Outcome::Unexplained << QString() << 0;
}

void TestSerialCalls::lookup() {
  QFETCH(QByteArrayList, lines);
  ports_->write(lines);
  // Drops lookups left over from an earlier row, so that the comparison below sees those of this
  // call alone.
  ports_->takeLookups();

  checkOutcome([] { nemora::probePort(QStringLiteral("/dev/ttyACM0")); });
  // Exactly one lookup is expected in the error rows too, so a failed lookup must not be repeated.
  QCOMPARE(ports_->takeLookups(), QByteArrayList{"/dev/ttyACM0"});
}

void TestSerialCalls::resultHandedBack_data() {
  QTest::addColumn<int>("result");

  QTest::newRow("zero") << 0;
  QTest::newRow("positive") << 7;
  QTest::newRow("negative with code 0") << -2;
}

void TestSerialCalls::resultHandedBack() {
  QFETCH(int, result);
  // The library's last error is that of a failed listing with code 0.
  ports_->write({"!fail-list 0 ignored"});
  sp_port** list = nullptr;
  // This has to run before the check below, as it sets the last error; the -2 confirms that the
  // listing really failed.
  QCOMPARE(nemora::SerialLibrary::instance().listPorts(&list), -2);

  // With code 0 as the last error, even the negative row's -2 must come back unchanged instead of
  // raising.
  QCOMPARE(nemora::checkSerialCall(nemora::SerialLibrary::instance(), result, "sp_list_ports"),
           result);
}

QTEST_GUILESS_MAIN(TestSerialCalls)
#include "tst_serial_calls.moc"
