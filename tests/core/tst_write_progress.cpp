// The write's progress as the ring shows it and the command-line updater
// reports it: the ratio after the job's reports, and its whole percentage.
#include <QTest>
#include <limits>

#include "write_progress.h"

using nemora::UploadProgress;

// Each row's reports are folded one after another into its starting ratio, and only the final
// ratio is checked, as a whole percentage and as a value within 0 to 1.
Q_DECLARE_METATYPE(QList<nemora::UploadProgress>)

class WriteProgressTest : public QObject {
  Q_OBJECT

 private slots:
  void percentAfterReports_data() {
    QTest::addColumn<double>("start");
    QTest::addColumn<QList<UploadProgress>>("reports");
    QTest::addColumn<int>("percent");

    // Parentheses choose the count-and-value constructor, so marks(3) holds three marks.
    const auto marks = [](int count) { return QList<UploadProgress>(count, UploadProgress::Mark); };
    const QList<UploadProgress> writing{UploadProgress::Writing};
    QTest::newRow("nothing yet") << 0.0 << QList<UploadProgress>() << 0;
    QTest::newRow("the part table's mark before writing") << 0.0 << marks(1) << 1;
    // Writing sets the ratio instead of adding to it: 0.4 and three marks still end at 50.
    QTest::newRow("writing begins at one half, whatever came before")
        << 0.4 << (marks(3) + writing) << 50;
    QTest::newRow("each mark a hundredth") << 0.0 << (writing + marks(7)) << 57;
    QTest::newRow("fifty marks come to the whole") << 0.0 << (writing + marks(50)) << 100;
    // Unbounded, 64 hundredths on top of one half would give 114.
    QTest::newRow("more marks stay at the whole") << 0.0 << (writing + marks(64)) << 100;
    QTest::newRow("below nothing is nothing") << -0.3 << QList<UploadProgress>() << 0;
    // NaN fails every ordered comparison, so a limit built from comparisons alone can let it
    // through.
    QTest::newRow("no number is nothing")
        << std::numeric_limits<double>::quiet_NaN() << QList<UploadProgress>() << 0;
  }

  void percentAfterReports() {
    QFETCH(double, start);
    QFETCH(QList<UploadProgress>, reports);
    QFETCH(int, percent);
    double ratio = start;
    for (UploadProgress report : reports) ratio = nemora::progressedRatio(ratio, report);
    QCOMPARE(nemora::progressPercent(ratio), percent);
    // A NaN would fail both comparisons here too.
    QVERIFY(nemora::shownProgressRatio(ratio) >= 0 && nemora::shownProgressRatio(ratio) <= 1);
  }
};

QTEST_GUILESS_MAIN(WriteProgressTest)
#include "tst_write_progress.moc"
