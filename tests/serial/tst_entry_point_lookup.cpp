// A library at LIBSERIALPORT_PATH that lacks the entry points: the load
// succeeds and is kept, and each call fails at its lookup, naming the entry
// point and the library.
#include <QTest>

#include "dynamic_library.h"
#include "serial_ports.h"

Q_DECLARE_METATYPE(std::function<void()>)

class TestEntryPointLookup : public QObject {
  Q_OBJECT

 private slots:
  void failsAtEachCall_data();
  void failsAtEachCall();
};

void TestEntryPointLookup::failsAtEachCall_data() {
  QTest::addColumn<std::function<void()>>("call");
  QTest::addColumn<QByteArray>("entryPoint");

  QTest::newRow("listing") << std::function<void()>([] { nemora::listPortNames(); })
                           << QByteArray("sp_list_ports");
  QTest::newRow("lookup") << std::function<void()>([] {
    nemora::probePort(QStringLiteral("/dev/ttyS0"));
  }) << QByteArray("sp_get_port_by_name");
}

void TestEntryPointLookup::failsAtEachCall() {
  QFETCH(std::function<void()>, call);
  QFETCH(QByteArray, entryPoint);
  qputenv("LIBSERIALPORT_PATH", NOT_SERIAL_LIBRARY);

  for (int attempt = 1; attempt <= 2; ++attempt) {
    try {
      call();
      QFAIL("the call succeeded without its entry point");
    } catch (const nemora::LibraryError& error) {
      const QByteArray message = error.what();
      QVERIFY2(message.contains("entry point " + entryPoint), message);
      QVERIFY2(message.contains(NOT_SERIAL_LIBRARY), message);
      QVERIFY2(message.contains("undefined symbol"), message);
    }
  }
}

QTEST_GUILESS_MAIN(TestEntryPointLookup)
#include "tst_entry_point_lookup.moc"
