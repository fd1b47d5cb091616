// Win32Window's own behaviour, run inside a Windows program that links it
// directly (win32_window_scenarios.exe) under Wine.
#include <QtTest>

#include "wine_harness.h"

namespace {

const QString kScenarios = QStringLiteral("win32_window_scenarios.exe");

QStringList lines(const QByteArray& output) {
  return QString::fromUtf8(output).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

}  // namespace

// Both table-driven tests hand a scenario and its arguments to the Windows program and compare
// everything it prints, so a missing, extra or reordered line fails.
class TestWin32Window : public QObject {
  Q_OBJECT

 private slots:
  // A failure here keeps QtTest from running the tests below.
  void initTestCase() {
    const QString missing = wine::missingPrerequisite();
    QVERIFY2(missing.isEmpty(), qPrintable(missing));
  }

  void lifecycle_data() {
    // The program's arguments: the scenario's name first, then a value where it takes one, such as
    // the 0 or 1 of quit.
    QTest::addColumn<QStringList>("scenario");
    QTest::addColumn<QStringList>("expected");

    QTest::newRow("hidden until Show")
        << QStringList{"visibility"}
        << QStringList{"created=1", "visible_after_create=0", "visible_after_show=1"};
    // The window class is tied to the objects, not to their windows: it outlives the first window
    // and the first object, goes with the last object, and a later Create brings it back.
    QTest::newRow("class shared, unregistered with the last object, registered again")
        << QStringList{"class-lifetime"}
        << QStringList{"registered_before_create=0",
                       "registered_with_two_windows=1",
                       "registered_after_first_window_destroyed=1",
                       "registered_after_first_object_deleted=1",
                       "registered_after_last_object_deleted=0",
                       "created_again=1",
                       "registered_after_later_create=1"};
    // Before AttachContent both messages must return 0 and leave the content's size and focus
    // alone. Afterwards the content fills the client area, has the focus and follows a resize.
    QTest::newRow("WM_SIZE and WM_ACTIVATE do nothing before AttachContent")
        << QStringList{"content"}
        << QStringList{"size_result_before_attach=0",         "activate_result_before_attach=0",
                       "content_untouched_before_attach=1",   "content_focused_before_attach=0",
                       "content_fills_client_after_attach=1", "content_focused_after_attach=1",
                       "content_focused_after_deactivate=1",  "content_follows_resize=1"};
    QTest::newRow("Create again destroys the old window first, running OnDestroying")
        << QStringList{"recreate"}
        << QStringList{"created_again=1", "old_window_exists=0", "new_window_exists=1",
                       "on_destroying_calls=2"};
    // The handle is cleared in this row and the next; only the posted quit depends on the setting.
    QTest::newRow("WM_DESTROY without quitOnDestroy posts no quit")
        << QStringList{"quit", "0"} << QStringList{"window_handle_cleared=1", "quit_posted=0"};
    QTest::newRow("WM_DESTROY with quitOnDestroy posts a quit")
        << QStringList{"quit", "1"} << QStringList{"window_handle_cleared=1", "quit_posted=1"};
    // The window has to end up at 100,50 with a size of 500x375, the rectangle that came with the
    // message.
    QTest::newRow("WM_DPICHANGED takes the suggested rectangle")
        << QStringList{"dpi-changed"} << QStringList{"result=0", "window=100,50 500x375"};
  }

  void lifecycle() {
    QFETCH(QStringList, scenario);
    QFETCH(QStringList, expected);

    // Gives each row a session name of its own: quit with 0 becomes win32_window_quit_0.
    const wine::Session session(QStringLiteral("win32_window_") + scenario.join('_'));
    const wine::Result result = session.run(kScenarios, scenario);
    QVERIFY(result.finished);
    QCOMPARE(result.exitCode, 0);
    QCOMPARE(lines(result.output), expected);
  }

  // The title bar's theme is decided by the value of AppsUseLightTheme; Wine
  // only stubs DwmSetWindowAttribute, so the scenario records the call that
  // the window makes instead.
  void theme_data() {
    QTest::addColumn<QString>("atCreate");
    QTest::addColumn<QString>("atColourChange");
    QTest::addColumn<QStringList>("expected");

    // The recorded value is the reverse of the registry's: 0 means dark and gives value:1, then 1
    // means light and gives value:0.
    QTest::newRow("dark, then light")
        << "0"
        << "1"
        << QStringList{"create_calls=1", "create_call=attribute:20 value:1 size:4",
                       "colour_change_calls=1", "colour_change_call=attribute:20 value:0 size:4"};
    QTest::newRow("light, then dark")
        << "1"
        << "0"
        << QStringList{"create_calls=1", "create_call=attribute:20 value:0 size:4",
                       "colour_change_calls=1", "colour_change_call=attribute:20 value:1 size:4"};
    // Without the registry value the window makes no choice of its own and leaves the title bar's
    // theme as it is.
    QTest::newRow("missing throughout: no call")
        << "missing"
        << "missing" << QStringList{"create_calls=0", "colour_change_calls=0"};
    QTest::newRow("missing, then dark: the colour change reads the value again")
        << "missing"
        << "0"
        << QStringList{"create_calls=0", "colour_change_calls=1",
                       "colour_change_call=attribute:20 value:1 size:4"};
    // 2 gives value:0 just as 1 does, so the window has to compare with 0 and not with 1. The
    // value is gone by the colour change, so no second call follows.
    QTest::newRow("any value other than 0 is light")
        << "2"
        << "missing"
        << QStringList{"create_calls=1", "create_call=attribute:20 value:0 size:4",
                       "colour_change_calls=0"};
  }

  void theme() {
    QFETCH(QString, atCreate);
    QFETCH(QString, atColourChange);
    QFETCH(QStringList, expected);

    const wine::Session session(QStringLiteral("win32_window_theme"));
    // Both registry states go into one run, because the colour change has to reach the window that
    // was created under the first state.
    const wine::Result result = session.run(kScenarios, {"theme", atCreate, atColourChange});
    QVERIFY(result.finished);
    QCOMPARE(result.exitCode, 0);
    QCOMPARE(lines(result.output), expected);
  }
};

QTEST_GUILESS_MAIN(TestWin32Window)
#include "tst_win32_window.moc"
