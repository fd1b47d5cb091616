// TesselWindow, the view host window, against the stand-in engine: run inside
// a Windows program that links it directly (tessel_window_scenarios.exe), and
// inside the host itself.
#include <QtTest>

#include "wine_harness.h"

namespace {

const QString kScenarios = QStringLiteral("tessel_window_scenarios.exe");
const QString kHost = QStringLiteral("nemora01_firmware_update_app.exe");

// The empty piece after the last newline is dropped, so that the output compares with a plain list
// of its lines.
QStringList lines(const QByteArray& output) {
  return QString::fromUtf8(output).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

// The log lines from the first line equal to begin up to, not including, end.
QStringList between(const QStringList& log, const QString& begin, const QString& end) {
  const qsizetype first = log.indexOf(begin);
  const qsizetype last = log.indexOf(end, first + 1);
  if (first < 0 || last < 0) {
    return {};
  }
  return log.mid(first + 1, last - first - 1);
}

}  // namespace

class TestTesselWindow : public QObject {
  Q_OBJECT

 private slots:
  // When this fails, QtTest runs none of the tests, so a machine without the prerequisites reports
  // that one cause.
  void initTestCase() {
    const QString missing = wine::missingPrerequisite();
    QVERIFY2(missing.isEmpty(), qPrintable(missing));
  }

  void pluginsRegisteredInOrder() {
    wine::Session session(QStringLiteral("tessel_window_plugins"));
    session.set("TESSEL_STANDIN_CLOSE_AFTER_FIRST_FRAME", "1");
    const wine::Result result = session.run(kHost, {});
    QVERIFY(result.finished);
    QCOMPARE(result.exitCode, 0);

    const QStringList log = session.log();
    // The test does not fix the logged size, so the line is found by pattern and then used
    // literally in the expected order. value(0) is empty without a match, which the next check
    // reports.
    const QString viewCreated =
        log.filter(QRegularExpression(QStringLiteral("^TesselViewControllerCreate \\d+x\\d+$")))
            .value(0);
    QVERIFY2(!viewCreated.isEmpty(), qPrintable(log.join('\n')));
    const QString order = wine::outOfOrder(
        log, {viewCreated, "TesselEngineGetPluginRegistrar SerialPortPlugin",
              "SerialPortPluginRegisterWithRegistrar SerialPortPlugin",
              "TesselEngineGetPluginRegistrar WindowSizePlugin",
              "WindowSizePluginRegisterWithRegistrar WindowSizePlugin", "TesselViewGetNativeWindow",
              "TesselEngineSetNextFrameCallback", "TesselViewControllerForceRedraw"});
    QVERIFY2(order.isEmpty(), qPrintable(order));
    // Order alone is not enough: neither plugin may be registered twice.
    QCOMPARE(log.count("SerialPortPluginRegisterWithRegistrar SerialPortPlugin"), 1);
    QCOMPARE(log.count("WindowSizePluginRegisterWithRegistrar WindowSizePlugin"), 1);
  }

  // TESSEL_STANDIN_FRAMES: when the stand-in draws its frames.
  void shownOnFirstFrame_data() {
    QTest::addColumn<QString>("frames");
    QTest::addColumn<QString>("visibleAfterPendingMessages");
    QTest::addColumn<QStringList>("order");

    QTest::newRow("first frame after the callback was set")
        << ""
        << "1"
        << QStringList{"TesselEngineSetNextFrameCallback", "frame 1", "next-frame callback",
                       "top-level visible 1"};
    // Frame 1 comes too early to run the callback. The forced redraw brings frame 2, and that one
    // shows the window; without it the window would stay hidden until the engine happened to draw
    // again.
    QTest::newRow("engine drew before the callback was set")
        << "early"
        << "1"
        << QStringList{"frame 1",
                       "TesselEngineSetNextFrameCallback",
                       "TesselViewControllerForceRedraw",
                       "frame 2",
                       "next-frame callback",
                       "top-level visible 1"};
    // With an empty order, what is left to check in the log is that the callback count is 0.
    QTest::newRow("no frame ever: stays hidden") << "none"
                                                 << "0" << QStringList{};
  }

  void shownOnFirstFrame() {
    QFETCH(QString, frames);
    QFETCH(QString, visibleAfterPendingMessages);
    QFETCH(QStringList, order);

    wine::Session session(QStringLiteral("tessel_window_first_frame"));
    session.set("TESSEL_STANDIN_FRAMES", frames);
    const wine::Result result = session.run(kScenarios, {"first-frame"});
    QVERIFY(result.finished);
    QCOMPARE(result.exitCode, 0);
    // The extra parentheses keep the commas of the list from being read as further arguments of
    // the macro.
    QCOMPARE(lines(result.output),
             (QStringList{"created=1", "visible_after_create=0",
                          "visible_after_pending_messages=" + visibleAfterPendingMessages}));

    const QStringList log = session.log();
    const QString problem = wine::outOfOrder(log, order);
    QVERIFY2(problem.isEmpty(), qPrintable(problem));
    // The callback runs once; later frames do not show the window again.
    QCOMPARE(log.count("next-frame callback"), order.isEmpty() ? 0 : 1);
  }

  // TESSEL_STANDIN_CLAIM: the messages that the engine handles itself.
  void messagesGoToTheEngineFirst_data() {
    QTest::addColumn<QString>("claims");
    QTest::addColumn<QStringList>("expected");
    QTest::addColumn<QStringList>("fontChangeLog");

    QTest::newRow("nothing claimed: the base handler and the font reload run")
        << ""
        << QStringList{"private_message_result=0", "font_change_result=0", "view_follows_resize=1"}
        << QStringList{"offer 0x001d", "TesselEngineReloadSystemFonts"};
    // Each claim reads message=result: 0x8001 answers 1234 and 0x001d answers 7, as the printed
    // results show. Claiming 0x0005, the resize message, keeps the window from resizing its view,
    // hence view_follows_resize=0.
    QTest::newRow("claimed: the engine's result, nothing else runs")
        << "0x8001=1234,0x001d=7,0x0005=0"
        << QStringList{"private_message_result=1234", "font_change_result=7",
                       "view_follows_resize=0"}
        << QStringList{"offer 0x001d", "claimed 0x001d -> 7"};
  }

  void messagesGoToTheEngineFirst() {
    QFETCH(QString, claims);
    QFETCH(QStringList, expected);
    QFETCH(QStringList, fontChangeLog);

    wine::Session session(QStringLiteral("tessel_window_messages"));
    session.set("TESSEL_STANDIN_CLAIM", claims);
    const wine::Result result = session.run(kScenarios, {"messages"});
    QVERIFY(result.finished);
    QCOMPARE(result.exitCode, 0);
    QCOMPARE(lines(result.output), expected);
    QCOMPARE(between(session.log(), "scenario: WM_FONTCHANGE", "scenario: resize"), fontChangeLog);
  }

  void closingReleasesTheViewControllerBeforeTheLoopEnds() {
    const wine::Session session(QStringLiteral("tessel_window_close"));
    const wine::Result result = session.run(kScenarios, {"close"});
    QVERIFY(result.finished);
    QCOMPARE(result.exitCode, 0);
    // Shows that closing the window also ended the message loop; the log below tells what happened
    // before that.
    QCOMPARE(lines(result.output), QStringList{"loop_ended=1"});

    const QStringList log = session.log();
    // The engine sees WM_DESTROY first, then the controller goes.
    const QString order = wine::outOfOrder(
        log, {"offer 0x0002", "TesselViewControllerDestroy", "scenario: message loop ended"});
    QVERIFY2(order.isEmpty(), qPrintable(order));
    QCOMPARE(log.count("TesselViewControllerDestroy"), 1);
  }

  void onDestroyingTwiceReleasesOnce() {
    const wine::Session session(QStringLiteral("tessel_window_destroying_twice"));
    const wine::Result result = session.run(kScenarios, {"destroying-twice"});
    QVERIFY(result.finished);
    QCOMPARE(result.exitCode, 0);
    QCOMPARE(lines(result.output), QStringList{"font_change_result=0"});

    const QStringList log = session.log();
    // between() matches whole lines, so the first marker is not mistaken for the one that ends in
    // "again". One destroy line lies between the two markers, and the total of 1 shows that the
    // second call released nothing more.
    QCOMPARE(between(log, "scenario: OnDestroying", "scenario: OnDestroying again"),
             QStringList{"TesselViewControllerDestroy"});
    QCOMPARE(log.count("TesselViewControllerDestroy"), 1);
    // Without a view controller a font change reaches the base handler only:
    // nothing is offered to an engine and no fonts are reloaded.
    QCOMPARE(between(log, "scenario: WM_FONTCHANGE", "scenario: window object destroyed"),
             QStringList{});
  }
};

// The test itself needs no GUI application: the windows belong to the programs that it starts.
QTEST_GUILESS_MAIN(TestTesselWindow)
#include "tst_tessel_window.moc"
