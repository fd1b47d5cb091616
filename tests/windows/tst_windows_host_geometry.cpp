// Where and how large the host's window opens at different display scales,
// read from the real window. The scale is Wine's LogPixels setting.
#include <QtTest>

#include "host_window_run.h"
#include "wine_harness.h"

class TestWindowsHostGeometry : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() {
    const QString missing = wine::missingPrerequisite();
    QVERIFY2(missing.isEmpty(), qPrintable(missing));
  }

  void cleanup() {
    // Back to Wine's default of 96 for every later test.
    wine::setDesktopDpi(0);
  }

  void openedAtScaledOriginAndSize_data() {
    QTest::addColumn<int>("dpi");
    QTest::addColumn<QString>("window");

    QTest::newRow("96 DPI") << 96 << "10,10 1280x720";
    QTest::newRow("120 DPI: 12.5 truncated to 12") << 120 << "12,12 1600x900";
    QTest::newRow("144 DPI") << 144 << "15,15 1920x1080";
  }

  void openedAtScaledOriginAndSize() {
    QFETCH(int, dpi);
    QFETCH(QString, window);

    QVERIFY(wine::setDesktopDpi(dpi));

    wine::Session session(QStringLiteral("host_geometry_%1").arg(dpi));
    HostWindowRun run(session);
    QVERIFY2(run.waitUntilShown(), qPrintable(session.log().join('\n')));
    const QMap<QString, QString> state = run.state();
    QCOMPARE(run.close(), 0);

    QCOMPARE(state.value("visible"), QStringLiteral("1"));
    QCOMPARE(state.value("window"), window);
    const QStringList log = session.log();
    QVERIFY(log.contains(QStringLiteral("TesselDesktopGetDpiForMonitor %1").arg(dpi)));

    // The view is made at the client area's size, not the window's, and
    // still fills it.
    const QString client = state.value("client");
    QVERIFY(!client.isEmpty());
    QVERIFY(client != window.section(' ', 1));
    QVERIFY2(log.contains("TesselViewControllerCreate " + client), qPrintable(log.join('\n')));
    QCOMPARE(state.value("view"), client);
  }
};

QTEST_GUILESS_MAIN(TestWindowsHostGeometry)
#include "tst_windows_host_geometry.moc"
