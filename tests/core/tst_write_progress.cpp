// The write's progress as the ring shows it and the command-line updater
// reports it: the ratio after the job's reports, and its whole percentage.
#include <QTest>
#include <algorithm>
#include <limits>

#include "write_progress.h"

using nemora::UploadProgress;

// QTest stores column values as QVariant, so this list type must be known to the meta-type system
// before addColumn and QFETCH can use it.
Q_DECLARE_METATYPE(QList<nemora::UploadProgress>)

class WriteProgressTest : public QObject {
  Q_OBJECT

 private slots:
  // Qt calls this before percentAfterReports, which then runs once per row; column names and types
  // must match its QFETCH lines.
  void percentAfterReports_data() {
    QTest::addColumn<double>("start");
    QTest::addColumn<QList<UploadProgress>>("reports");
    QTest::addColumn<int>("percent");

    const auto marks = [](int count) { return QList<UploadProgress>(count, UploadProgress::Mark); };
    const QList<UploadProgress> writing{UploadProgress::Writing};
    QTest::newRow("nothing yet") << 0.0 << QList<UploadProgress>() << 0;
    QTest::newRow("the part table's mark before writing") << 0.0 << marks(1) << 1;
    // The start and the three marks must not add to the half: Writing sets the ratio to 0.5.
    QTest::newRow("writing begins at one half, whatever came before")
        << 0.4 << (marks(3) + writing) << 50;
    QTest::newRow("each mark a hundredth") << 0.0 << (writing + marks(7)) << 57;
    QTest::newRow("fifty marks come to the whole") << 0.0 << (writing + marks(50)) << 100;
    // Unlimited, 64 marks would give 0.5 + 0.64 = 1.14, or 114 percent.
    QTest::newRow("more marks stay at the whole") << 0.0 << (writing + marks(64)) << 100;
    // The read-back moves the ring on from where the write left it: never
    // back, and never past the whole.
    const auto readBack = [](int count) {
      return QList<UploadProgress>{UploadProgress::Verifying} +
             QList<UploadProgress>(count, UploadProgress::VerifyMark);
    };
    QTest::newRow("the read-back begins where the write ended")
        << 0.0 << (writing + marks(30) + readBack(0)) << 80;
    // The write ends at 50 + 30 = 80; nine tenths of the remaining 20 is 18, hence 98.
    QTest::newRow("the read-back's marks close nine tenths of what is left")
        << 0.0 << (writing + marks(30) + readBack(50)) << 98;
    QTest::newRow("after a whole write the read-back stays at the whole")
        << 0.0 << (writing + marks(50) + readBack(50)) << 100;
    QTest::newRow("a long read-back stays within the whole")
        << 0.0 << (writing + marks(10) + readBack(500)) << 100;
    // With no reports the loop is skipped, so the raw start reaches the display functions.
    QTest::newRow("below nothing is nothing") << -0.3 << QList<UploadProgress>() << 0;
    QTest::newRow("no number is nothing")
        << std::numeric_limits<double>::quiet_NaN() << QList<UploadProgress>() << 0;
  }

  void percentAfterReports() {
    QFETCH(double, start);
    QFETCH(QList<UploadProgress>, reports);
    QFETCH(int, percent);
    double ratio = start;
    for (UploadProgress report : reports) {
      const double before = ratio;
      ratio = nemora::progressedRatio(ratio, report);
      // Checked at each step, because the final percentage could hide a step back or an overshoot.
      if (report == UploadProgress::Verifying || report == UploadProgress::VerifyMark) {
        QVERIFY(ratio >= before);
        // A ratio already above 1 may stay there, but the read-back must not raise it.
        QVERIFY(ratio <= std::max(1.0, before));
      }
    }
    QCOMPARE(nemora::progressPercent(ratio), percent);
    // NaN fails both comparisons, so this also requires a real number for the NaN row.
    QVERIFY(nemora::shownProgressRatio(ratio) >= 0 && nemora::shownProgressRatio(ratio) <= 1);
  }
};

// Runs on QCoreApplication, so no display is needed.
QTEST_GUILESS_MAIN(WriteProgressTest)
#include "tst_write_progress.moc"
