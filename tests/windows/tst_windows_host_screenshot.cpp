// A picture of the host's window with the stand-in view, taken from the X
// display that Wine draws on, for a person to look at and for a check that
// the window really shows the view.
#include <QImage>
#include <QtTest>

#include "host_window_run.h"
#include "wine_harness.h"

namespace {

// The stand-in view's top band.
const QColor kViewBand(0x1E, 0x5A, 0xA8);

QPoint point(const QString& text) {
  const QStringList parts = text.split(',');
  return QPoint(parts.value(0).toInt(), parts.value(1).toInt());
}

QSize size(const QString& text) {
  const QStringList parts = text.split('x');
  return QSize(parts.value(0).toInt(), parts.value(1).toInt());
}

}  // namespace

class TestWindowsHostScreenshot : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() {
    const QString missing = wine::missingPrerequisite();
    QVERIFY2(missing.isEmpty(), qPrintable(missing));
    QVERIFY2(!QStandardPaths::findExecutable("import").isEmpty(),
             "ImageMagick's import is not installed; scripts/setup installs it");
  }

  void windowShowsTheView() {
    const QString folder = wine::outputFolder(QStringLiteral("screenshots"));
    const QString file = folder + QStringLiteral("/windows_host_window.png");
    QFile::remove(file);

    wine::Session session(QStringLiteral("host_screenshot"));
    HostWindowRun run(session);
    QVERIFY2(run.waitUntilShown(), qPrintable(session.log().join('\n')));
    const QMap<QString, QString> state = run.state();
    // The view is painted after the window is shown; wait for that paint.
    QTRY_VERIFY_WITH_TIMEOUT(session.log().contains("paint"), 30000);

    const QString screen = folder + QStringLiteral("/windows_host_screen.png");
    QCOMPARE(QProcess::execute("import", {"-window", "root", screen}), 0);
    QCOMPARE(run.close(), 0);

    const QImage shot(screen);
    QVERIFY2(!shot.isNull(), qPrintable(screen));
    const QRect window(point(state.value("window").section(' ', 0, 0)),
                       size(state.value("window").section(' ', 1, 1)));
    const QImage picture = shot.copy(window.intersected(shot.rect()));
    QVERIFY(picture.save(file));
    qInfo().noquote() << "Screenshots of the Windows host are in" << folder;

    QSet<QRgb> colours;
    for (int y = 0; y < picture.height(); y += 4) {
      for (int x = 0; x < picture.width(); x += 4) {
        colours.insert(picture.pixel(x, y));
      }
    }
    QVERIFY2(colours.size() > 4, "the window looks blank");

    // The view's band sits at the top of the client area.
    const QPoint clientOrigin = point(state.value("client-origin"));
    QCOMPARE(QColor(shot.pixel(clientOrigin + QPoint(4, 4))), kViewBand);
  }
};

QTEST_GUILESS_MAIN(TestWindowsHostScreenshot)
#include "tst_windows_host_screenshot.moc"
