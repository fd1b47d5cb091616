// The wizard without libserialport: Next on the preparation step reports the
// failed load and stays; once the library can be found, the next press loads
// it and advances.
#include <QDir>
#include <QTest>

#include "serial_wizard.h"
#include "sim_ports_file.h"
#include "stdout_capture.h"

using test_support::StdoutCapture;

class TestMissingLibrary : public QObject {
  Q_OBJECT

 private slots:
  void loadsOnceFound();
};

void TestMissingLibrary::loadsOnceFound() {
  SimPortsFile ports;
  ports.write({"/dev/ttyS0"});
  const QString missing =
      QDir(ports.folder()).filePath(QStringLiteral("absent/libserialport.so.0"));
  qputenv("LIBSERIALPORT_PATH", missing.toUtf8());
  auto wizard = makeSerialWizard();
  advanceTo(*wizard, 1);

  for (int press = 1; press <= 2; ++press) {
    StdoutCapture output;
    wizard->onNextPressed();
    const QString printed = output.finish().text();

    QCOMPARE(wizard->state().currentStep, nemora::Step::Preparation);
    QCOMPARE(wizard->state().portsBefore, QStringList());
    QVERIFY2(printed.contains(QStringLiteral("DEBUG: ")), qPrintable(printed));
    QVERIFY2(printed.contains(missing), qPrintable(printed));
    QVERIFY2(printed.contains(QStringLiteral("No such file or directory")), qPrintable(printed));
  }

  useSimulatedSerialLibrary();
  wizard->onNextPressed();

  QCOMPARE(wizard->state().currentStep, nemora::Step::Connection);
  QCOMPARE(wizard->state().portsBefore, QStringList{QStringLiteral("/dev/ttyS0")});
}

QTEST_GUILESS_MAIN(TestMissingLibrary)
#include "tst_missing_library.moc"
