// The window-size plug-in's Windows side on a host window that holds a child
// view, run inside window_size_scenarios.exe under Wine at several display
// scales (Wine's LogPixels setting).
#include <QtTest>

#include "wine_harness.h"

namespace {

const QString kScenarios = QStringLiteral("window_size_scenarios.exe");

// The frame and minimum are in logical units, which the expected window lines show multiplied by
// dpi / 96. The two -1 values leave the maximum to the system.
const QStringList kEntryRequests{"title:Nemora01 Update App ver.1.0.0", "frame:200,100,900,750",
                                 "minimum:900,750", "maximum:-1,-1"};

// Every output line ends in a newline, so SkipEmptyParts drops the empty piece after the last one.
// Decoding as UTF-8 lets the Japanese title compare as text.
QStringList lines(const QByteArray& output) {
  return QString::fromUtf8(output).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

}  // namespace

// Runs one process per data row: requests() sets the scale, hands the row's steps to the scenario
// program and compares all that it printed.
class TestWindowsWindowSize : public QObject {
  Q_OBJECT

 private slots:
  // Qt Test runs no test function once initTestCase has failed, so an incomplete set-up gives one
  // clear message instead of a failure per row.
  void initTestCase() {
    const QString missing = wine::missingPrerequisite();
    QVERIFY2(missing.isEmpty(), qPrintable(missing));
  }

  // Qt Test calls this after each data row, even a failed one, so a row at 120 or 192 DPI cannot
  // leak its scale into the next.
  void cleanup() {
    // Back to Wine's default of 96 for every later test.
    wine::setDesktopDpi(0);
  }

  // Each expected list starts with the dpi line, which no step asks for. Requests that succeed
  // print nothing; the show steps print one line each, except show:limits, which prints two.
  void requests_data() {
    QTest::addColumn<int>("dpi");
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<QStringList>("expected");

    // The first resize is below the minimum and must leave the size alone; the second is above it
    // and must go through, as no maximum is set.
    const QStringList entryThenResizes =
        kEntryRequests + QStringList{"show:title",     "show:window", "show:limits",
                                     "resize:400,300", "show:window", "resize:1600,1000",
                                     "show:window"};
    QTest::newRow("the entry's requests at 96 DPI: no smaller, larger without limit")
        << 96 << entryThenResizes
        << QStringList{"dpi=96",
                       "title=Nemora01 Update App ver.1.0.0",
                       "window=200,100 900x750",
                       "min_track=900x750",
                       "max_track=system",
                       "window=200,100 900x750",
                       "window=200,100 1600x1000"};
    // 120 / 96 is 1.25, so 200,100 becomes 250,125 and 900 becomes 1125, while 750 gives 937.5 and
    // is cut to 937. The resize step is in pixels: 1600x1000 comes back unscaled.
    QTest::newRow("the entry's requests at 120 DPI: logical units, truncated like the host")
        << 120 << entryThenResizes
        << QStringList{"dpi=120",
                       "title=Nemora01 Update App ver.1.0.0",
                       "window=250,125 1125x937",
                       "min_track=1125x937",
                       "max_track=system",
                       "window=250,125 1125x937",
                       "window=250,125 1600x1000"};
    // The test display is 2560 x 1440 without a task bar. At 200 % the
    // entry's 900 x 750 is 1800 x 1500 pixels: taller than the screen.
    QTest::newRow("at 192 DPI the entry's frame is moved up, then cut, and its minimum with it")
        << 192
        << QStringList{"show:work"} + kEntryRequests +
               QStringList{"show:window", "show:limits", "resize:400,300", "show:window"}
        << QStringList{"dpi=192",
                       "work=0,0 2560x1440",
                       "window=400,0 1800x1440",
                       "min_track=1800x1440",
                       "max_track=system",
                       "window=400,0 1800x1440"};
    // The frame is moved just far enough to fit: 2560 - 900 = 1660 and 1440 - 750 = 690.
    QTest::newRow("a frame past the right and bottom edges moves in and keeps its size")
        << 96 << QStringList{"frame:2000,1000,900,750", "show:window"}
        << QStringList{"dpi=96", "window=1660,690 900x750"};
    QTest::newRow("a frame and a minimum larger than the work area are cut to it")
        << 96
        << QStringList{"frame:-50,-20,3000,1600", "minimum:3000,1600", "show:window", "show:limits"}
        << QStringList{"dpi=96", "window=0,0 2560x1440", "min_track=2560x1440", "max_track=system"};
    QTest::newRow("a title outside ASCII")
        << 96 << QStringList{"title:ファームウェア更新 ver.1.0.0", "show:title"}
        << QStringList{"dpi=96", "title=ファームウェア更新 ver.1.0.0"};
    // The frame has to come first here: the later minimum must act on a window that is already too
    // small.
    QTest::newRow("a minimum above the present size grows the window at once")
        << 96 << QStringList{"frame:200,100,400,300", "minimum:900,750", "show:window"}
        << QStringList{"dpi=96", "window=200,100 900x750"};
    QTest::newRow("a maximum below the present size shrinks it and bounds later resizes")
        << 96 << QStringList{"frame:200,100,900,750", "maximum:640,480", "show:window",
                             "resize:1600,1000",      "show:window",     "show:limits"}
        << QStringList{"dpi=96", "window=200,100 640x480", "window=200,100 640x480",
                       "min_track=system", "max_track=640x480"};
    // Width and height are limited separately, so one request can mix a number with the system's
    // own value.
    QTest::newRow("-1 leaves that direction to the system")
        << 96 << QStringList{"minimum:-1,750", "maximum:1000,-1", "show:limits"}
        << QStringList{"dpi=96", "min_track=systemx750", "max_track=1000xsystem"};
    // The resize to 400x300 would be refused under the earlier minimum; that it succeeds shows the
    // limit is really gone.
    QTest::newRow("released, the plug-in's side gives the limits back")
        << 96 << QStringList{"frame:200,100,900,750", "minimum:900,750", "release",
                             "show:limits",           "resize:400,300",  "show:window"}
        << QStringList{"dpi=96", "min_track=system", "max_track=system", "window=200,100 400x300"};
    // The minimum is set while the window still exists and prints nothing, so the two errors
    // belong to title and frame.
    QTest::newRow("requests after the window has gone fail and say why")
        << 96 << QStringList{"minimum:900,750", "close", "title:late", "frame:0,0,10,10"}
        << QStringList{"dpi=96", "error=The window that holds the view no longer exists.",
                       "error=The window that holds the view no longer exists."};
  }

  void requests() {
    QFETCH(int, dpi);
    QFETCH(QStringList, steps);
    QFETCH(QStringList, expected);

    // 96 is what cleanup() leaves behind, so those rows need no change.
    if (dpi != 96) {
      QVERIFY(wine::setDesktopDpi(dpi));
    }
    const wine::Session session(QStringLiteral("window_size"));
    const wine::Result result = session.run(kScenarios, steps);
    QVERIFY(result.finished);
    QCOMPARE(result.exitCode, 0);
    // The whole list is compared, so a missing, extra or reordered line fails the row too.
    QCOMPARE(lines(result.output), expected);
  }
};

QTEST_GUILESS_MAIN(TestWindowsWindowSize)
#include "tst_windows_window_size.moc"
