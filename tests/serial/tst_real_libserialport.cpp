// Debian's own libserialport, found by the system's library search under its
// default name, loads and lists whatever ports this machine has.
#include <QTest>

#include "library_path.h"
#include "serial_ports.h"

class TestRealLibserialport : public QObject {
  Q_OBJECT

 private slots:
  void listsWithoutError() {
    if (nemora::builtInLibraryPath()) QSKIP("this build loads libserialport from a fixed path");
    qunsetenv("LIBSERIALPORT_PATH");
    QCOMPARE(nemora::resolveLibraryPath(), QStringLiteral("libserialport.so.0"));

    const QStringList ports = nemora::listPortNames();

    qInfo() << "ports:" << ports;
    for (const QString& port : ports) QVERIFY(!port.isEmpty());
  }
};

QTEST_GUILESS_MAIN(TestRealLibserialport)
#include "tst_real_libserialport.moc"
