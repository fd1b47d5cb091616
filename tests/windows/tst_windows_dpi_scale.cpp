// Logical units to physical pixels, as the host's window does it.
#include <QtTest>

#include "dpi_scale.h"

class TestWindowsDpiScale : public QObject {
  Q_OBJECT

 private slots:
  // The expected value is logical * dpi / 96 with the fraction dropped; 96 DPI is Windows' scale
  // of 1.
  void scaleTruncatesTowardZero_data() {
    QTest::addColumn<int>("logical");
    QTest::addColumn<uint>("dpi");
    QTest::addColumn<int>("physical");

    QTest::newRow("96 DPI keeps the value") << 1280 << 96u << 1280;
    // Rounding to the nearest would give 13 here, so this row tells the two apart.
    QTest::newRow("120 DPI: 10 -> 12.5 -> 12") << 10 << 120u << 12;
    QTest::newRow("120 DPI width") << 1280 << 120u << 1600;
    QTest::newRow("120 DPI height") << 720 << 120u << 900;
    QTest::newRow("144 DPI: 10 -> 15") << 10 << 144u << 15;
    QTest::newRow("144 DPI width") << 1280 << 144u << 1920;
    QTest::newRow("168 DPI: 3 -> 5.25 -> 5") << 3 << 168u << 5;
    // Rounding down would give -13 here and -2 in the next row; dropping the fraction moves both
    // towards zero.
    QTest::newRow("negative, 120 DPI: -10 -> -12.5 -> -12") << -10 << 120u << -12;
    QTest::newRow("negative, 144 DPI: -1 -> -1.5 -> -1") << -1 << 144u << -1;
    QTest::newRow("zero") << 0 << 192u << 0;
  }

  void scaleTruncatesTowardZero() {
    QFETCH(int, logical);
    QFETCH(uint, dpi);
    QFETCH(int, physical);

    QCOMPARE(ScaleToDpi(logical, DpiScale(dpi)), physical);
  }
};

QTEST_GUILESS_MAIN(TestWindowsDpiScale)
#include "tst_windows_dpi_scale.moc"
