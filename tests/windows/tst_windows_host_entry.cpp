// The host program's entry: exit codes, and the command line as the
// application receives it. The stand-in engine closes the window once it has
// been shown (TESSEL_STANDIN_CLOSE_AFTER_FIRST_FRAME), as a user would.
#include <QtTest>

#include "wine_harness.h"

namespace {

const QString kHost = QStringLiteral("nemora01_firmware_update_app.exe");
const QString kProbe = QStringLiteral("window_probe.exe");

// The project that the entry fills, as the engine receives it.
QString engineCreated(int argumentCount) {
  // With no arguments the host must pass a null array: engineCreated(0) ends in argc=0
  // argv=(null), engineCreated(2) in argc=2 argv=array.
  return QStringLiteral(
             "TesselEngineCreate assets=data\\tessel_assets icu=data\\icudtl.dat "
             "app=data\\app.so entry= argc=%1 argv=%2")
      .arg(argumentCount)
      .arg(argumentCount == 0 ? QStringLiteral("(null)") : QStringLiteral("array"));
}

}  // namespace

class TestWindowsHostEntry : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() {
    const QString missing = wine::missingPrerequisite();
    QVERIFY2(missing.isEmpty(), qPrintable(missing));
  }

  void exitCode_data() {
    QTest::addColumn<QString>("failure");
    QTest::addColumn<QString>("frames");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QStringList>("order");
    QTest::addColumn<QStringList>("absent");

    QTest::newRow("closed after the first frame")
        << ""
        << "" << 0
        << QStringList{engineCreated(0),      "message loop running", "next-frame callback",
                       "top-level visible 1", "offer 0x0002",         "TesselViewControllerDestroy"}
        << QStringList{};
    // Here a frame is already drawn when the host sets its callback, and the window must still be
    // shown: frame 1 comes before TesselEngineSetNextFrameCallback, the callback itself after it.
    QTest::newRow("closed after an early first frame")
        << ""
        << "early" << 0
        << QStringList{engineCreated(0),
                       "frame 1",
                       "TesselEngineSetNextFrameCallback",
                       "message loop running",
                       "next-frame callback",
                       "top-level visible 1",
                       "TesselViewControllerDestroy"}
        << QStringList{};
    QTest::newRow("engine cannot be created")
        << "engine"
        << "" << 1 << QStringList{engineCreated(0), "TesselEngineCreate failed"}
        << QStringList{"message loop running", "TesselEngineSetNextFrameCallback"};
    QTest::newRow("view cannot be created")
        << "view"
        << "" << 1 << QStringList{engineCreated(0), "TesselViewControllerCreate failed"}
        << QStringList{"message loop running", "TesselEngineGetPluginRegistrar SerialPortPlugin",
                       "TesselEngineSetNextFrameCallback"};
  }

  void exitCode() {
    QFETCH(QString, failure);
    QFETCH(QString, frames);
    QFETCH(int, exitCode);
    QFETCH(QStringList, order);
    QFETCH(QStringList, absent);

    wine::Session session(QStringLiteral("host_exit_code"));
    session.set("TESSEL_STANDIN_FAIL", failure);
    session.set("TESSEL_STANDIN_FRAMES", frames);
    session.set("TESSEL_STANDIN_CLOSE_AFTER_FIRST_FRAME", "1");
    const wine::Result result = session.run(kHost, {});
    QVERIFY(result.finished);
    QCOMPARE(result.exitCode, exitCode);

    const QStringList log = session.log();
    const QString problem = wine::outOfOrder(log, order);
    QVERIFY2(problem.isEmpty(), qPrintable(problem));
    for (const QString& line : absent) {
      // QStringList::contains compares whole lines, so an entry of absent matches only a log line
      // that is exactly the same.
      QVERIFY2(!log.contains(line), qPrintable(line + " in\n" + log.join('\n')));
    }
  }

  // tail: the command line after the program, where \uXXXX is one UTF-16
  // unit, so that an unpaired surrogate can be passed.
  void arguments_data() {
    QTest::addColumn<QString>("tail");
    QTest::addColumn<QList<QByteArray>>("expected");

    QTest::newRow("none") << "" << QList<QByteArray>{};
    QTest::newRow("quoted argument with a blank") << R"("a b" c)" << QList<QByteArray>{"a b", "c"};
    // The compiler turns these escapes into characters. The raw strings in the rows below keep
    // theirs as text for the probe to expand, because C++ allows no surrogate in an ordinary
    // escape.
    QTest::newRow("non-ASCII as UTF-8")
        << QStringLiteral("h\u00e9llo \u65e5\u672c\u8a9e")
        << QList<QByteArray>{"h\xc3\xa9llo", "\xe6\x97\xa5\xe6\x9c\xac\xe8\xaa\x9e"};
    // 0xD83D and 0xDE00 give 0x10000 + 0x3D * 0x400 + 0x200 = 0x1F600, which takes four bytes in
    // UTF-8.
    QTest::newRow("surrogate pair") << R"(\uD83D\uDE00)" << QList<QByteArray>{"\xf0\x9f\x98\x80"};
    QTest::newRow("unpaired high surrogate: empty in its place")
        << R"(x \uD800 y)" << QList<QByteArray>{"x", "", "y"};
    // One bad unit empties the whole argument, a and b included, but its place stays, so y is
    // still argument 2.
    QTest::newRow("surrogates in the wrong order: empty in its place")
        << R"(x a\uDC00\uD800b y)" << QList<QByteArray>{"x", "", "y"};
  }

  void arguments() {
    QFETCH(QString, tail);
    QFETCH(QList<QByteArray>, expected);

    wine::Session session(QStringLiteral("host_arguments"));
    session.set("TESSEL_STANDIN_CLOSE_AFTER_FIRST_FRAME", "1");
    const wine::Result result = session.run(kProbe, {"launch", kHost, tail});
    QVERIFY(result.finished);
    QCOMPARE(result.exitCode, 0);

    // Keeping these two kinds of line in log order makes the comparison catch an argument too many
    // as well as a missing one.
    QStringList received =
        session.log().filter(QRegularExpression("^(TesselEngineCreate|argument) "));
    QStringList wanted{engineCreated(static_cast<int>(expected.size()))};
    // Bytes are compared as hex: "a b" becomes "argument 0 612062", and an empty argument gives a
    // line that ends in the blank after its index.
    for (qsizetype index = 0; index < expected.size(); ++index) {
      wanted << QStringLiteral("argument %1 %2")
                    .arg(index)
                    .arg(QString::fromLatin1(expected[index].toHex()));
    }
    QCOMPARE(received, wanted);
  }
};

QTEST_GUILESS_MAIN(TestWindowsHostEntry)
#include "tst_windows_host_entry.moc"
