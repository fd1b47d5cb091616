// The wizard's Japanese text comes from the font that the program carries,
// whatever fonts the system has; without it the wizard still shows, in an
// installed Japanese font when there is one. Each case runs in a child
// process of its own, with its own font configuration.
#include <QApplication>
#include <QDir>
#include <QFontDatabase>
#include <QFontInfo>
#include <QLabel>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <cstdio>

#include "application_font.h"
#include "screens_test_support.h"

using namespace nemora;
using namespace nemora::test;

namespace {

const char kChildFlag[] = "--font-child";
const QString kNoJapaneseFonts = QStringLiteral(NEMORA_NO_JAPANESE_FONTS);

// The parent reads these lines from the child's standard output. Flushing at once lets what was
// said before a crash still reach it.
void say(const QString& line) {
  std::fputs(qPrintable(line + u'\n'), stdout);
  std::fflush(stdout);
}

// Runs in the child: applies the font from the bundle at bundleRoot, opens
// the wizard, and says what its texts are drawn with.
class FontChild : private WizardWindowFixture {
 public:
  // Missing glyphs or an unexpected family do not change the exit code; they are said as lines,
  // and the parent judges them. Exit code 4 means that the window did not open.
  int run(const QString& bundleRoot, const QString& screenshot) {
    // Comes before openWindow, so that the labels are made with the font already in place.
    say(QStringLiteral("applied=") + applyApplicationFont(*qApp, tessel::AssetBundle(bundleRoot)));
    bundle_ = std::make_unique<TestBundle>();
    if (!openWindow()) return 4;
    settleLayouts();
    QStringList families;
    int missing = 0;
    for (const QLabel* label : app_->findChildren<QLabel*>()) {
      if (!label->isVisible() || label->text().isEmpty()) continue;
      // QFontInfo gives the family that was really matched, while the label's QFont holds the one
      // asked for.
      const QString family = QFontInfo(label->font()).family();
      if (!families.contains(family)) families << family;
      const QFontMetrics metrics(label->font());
      // Adds 1 for each character without a glyph, so one that occurs three times counts three
      // times; spaces are left out because they draw nothing.
      for (const QChar c : label->text()) missing += !c.isSpace() && !metrics.inFont(c);
    }
    say(QStringLiteral("drawn with=") + families.join(u','));
    say(QStringLiteral("missing glyphs=%1").arg(missing));
    if (!screenshot.isEmpty()) app_->grab().save(screenshot);
    say(QStringLiteral("shown"));
    return 0;
  }
};

}  // namespace

class ApplicationFontTest : public QObject {
  Q_OBJECT

 private slots:
  void font_data() {
    QTest::addColumn<bool>("bundled");            // the bundle carries the font
    QTest::addColumn<bool>("japaneseInstalled");  // the system has a Japanese font
    QTest::addColumn<QString>("family");          // the family of every text; empty: not checked
    QTest::addColumn<QString>("debug");           // the DEBUG line; empty: none

    QTest::newRow("bundled, no Japanese font installed")
        << true << false << QStringLiteral("IPAexGothic") << QString();
    QTest::newRow("bundled, a Japanese font installed")
        << true << true << QStringLiteral("IPAexGothic") << QString();
    // Expects the same family as the bundled rows, so the DEBUG line is what tells this fallback
    // from the bundled font.
    QTest::newRow("not bundled, a Japanese font installed")
        << false << true << QStringLiteral("IPAexGothic")
        << QStringLiteral(
               "DEBUG: The font assets/fonts/ipaexg.ttf of the asset bundle could not "
               "be registered; using the installed font IPAexGothic instead");
    QTest::newRow("not bundled, no Japanese font installed")
        << false << false << QString()
        << QStringLiteral(
               "DEBUG: The font assets/fonts/ipaexg.ttf of the asset bundle could not "
               "be registered; no installed font has Japanese glyphs");
  }

  void font() {
    QFETCH(bool, bundled);
    QFETCH(bool, japaneseInstalled);
    QFETCH(QString, family);
    QFETCH(QString, debug);

    if (japaneseInstalled &&
        !QFontDatabase::families(QFontDatabase::Japanese).contains(QStringLiteral("IPAexGothic"))) {
      QSKIP("IPAexGothic is not installed on this system");
    }
    // An empty folder plays the bundle without the font. It lives until the end of this function,
    // past the child that reads it.
    QTemporaryDir emptyBundle;
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    if (!japaneseInstalled) env.insert(QStringLiteral("FONTCONFIG_FILE"), kNoJapaneseFonts);
    child.setProcessEnvironment(env);
    // Keeps the child's error output out of the text parsed below, yet visible in the test's own.
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    const QString shots = qEnvironmentVariable("NEMORA_SCREENSHOT_DIR");
    const QString screenshot =
        shots.isEmpty()
            ? QString()
            : QDir(shots).filePath(
                  QStringLiteral("font, %1.png").arg(QString::fromLatin1(QTest::currentDataTag())));
    if (!shots.isEmpty()) QDir().mkpath(shots);
    // The screenshot path is passed even when empty: with the program name, the flag and the root
    // it makes four arguments, so main's check reads 1 + 2 < 4 and holds.
    child.start(QCoreApplication::applicationFilePath(),
                {QString::fromLatin1(kChildFlag),
                 bundled ? QStringLiteral(NEMORA_ASSETS_DIR) : emptyBundle.path(), screenshot});
    QVERIFY(child.waitForFinished(60000));
    const QStringList lines =
        QString::fromUtf8(child.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
    // Comes before the exit code, which means something only after a normal exit.
    QCOMPARE(child.exitStatus(), QProcess::NormalExit);
    QCOMPARE(child.exitCode(), 0);

    // The wizard shows whatever the fonts.
    QVERIFY2(lines.contains(QStringLiteral("shown")), qPrintable(lines.join(u'\n')));
    QStringList debugLines;
    for (const QString& line : lines) {
      if (line.startsWith(QStringLiteral("DEBUG: "))) debugLines << line;
    }
    // Compares the whole list, so a second DEBUG line, or one where none is expected, fails too.
    QCOMPARE(debugLines, debug.isEmpty() ? QStringList() : QStringList{debug});
    if (family.isEmpty()) return;
    QVERIFY2(lines.contains(QStringLiteral("applied=") + family), qPrintable(lines.join(u'\n')));
    // Matches a whole line: a second family among the labels would make it "drawn with=A,B" and
    // fail.
    QVERIFY2(lines.contains(QStringLiteral("drawn with=") + family), qPrintable(lines.join(u'\n')));
    QVERIFY2(lines.contains(QStringLiteral("missing glyphs=0")), qPrintable(lines.join(u'\n')));
  }
};

// One executable plays both roles. The flag is looked for before qExec, which would take the
// child's arguments for its own; with fewer than two arguments after the flag the tests run
// instead.
int main(int argc, char** argv) {
  QApplication application(argc, argv);
  const QStringList arguments = QApplication::arguments();
  const auto flag = arguments.indexOf(QString::fromLatin1(kChildFlag));
  if (flag >= 0 && flag + 2 < arguments.size()) {
    return FontChild().run(arguments.at(flag + 1), arguments.at(flag + 2));
  }
  ApplicationFontTest test;
  QTEST_SET_MAIN_SOURCE_PATH
  return QTest::qExec(&test, argc, argv);
}

#include "tst_application_font.moc"
