// Screenshots of every step and variant, taken from the real window on the X
// display. The folder they go to is printed.
#include <QApplication>
#include <QDir>
#include <QScreen>
#include <QSet>
#include <QTest>

#include "asset_image.h"
#include "my_app.h"
#include "my_stateful_widget.h"
#include "screens_test_support.h"
#include "step_page.h"

using namespace nemora;
using namespace nemora::test;

namespace {

// Puts the wizard window into one state per table row and saves a PNG of each. The data function
// lists the states as Screen values, and the test copies one into the WizardState, waits for
// pictures and layout, grabs the window from the display and checks the capture before saving it.
// The rows share the single window opened at the start, so each row writes all the fields that a
// Screen carries and none of them is left over from the row before.
struct Screen {
  int step;
  // How many of the two listed ports the state gets: 2 includes a port that was not there before,
  // 1 does not.
  int portsAfter;
  std::optional<int> returnCode;
  QString writeHeader;
  QString writeMessage;
  double ratio;
  bool nextEnabled;
  bool backEnabled;
  bool showDetails;
  // The rows fill a Screen by position, so a new field belongs at the end with a default, or the
  // values of existing rows shift.
  NoPortCause noPortCause = NoPortCause::Unknown;
  bool uploaderBlocked = false;
  bool portSettingsRefused = false;
};

const QString kLog = QStringLiteral(
    "avrdude: Version 7.1\n"
    "         Using Port                    : /dev/ttyUSB0\n"
    "avrdude: AVR device initialized and ready to accept instructions\n"
    "avrdude: Device signature = 1E 95 30 (probably m3208)\n"
    "avrdude: writing 7966 bytes flash ...\n\n"
    "Writing | ################################################## | 100% 1.62s\n\n"
    "avrdude: 7966 bytes of flash written\n\n"
    "avrdude done.  Thank you.\n\n"
    "return code: 0\n");

}  // namespace

// Lets QVariant carry a Screen, which the test table needs. The macro specialises a Qt template,
// so it stands outside the unnamed namespace.
Q_DECLARE_METATYPE(Screen)

class WizardScreenshotsTest : public QObject, private WizardWindowFixture {
  Q_OBJECT

 private:
  QDir folder_;

 private slots:
  void initTestCase() {
    prepareFontAndPictures();
    QVERIFY2(QGuiApplication::platformName() == QStringLiteral("xcb"),
             "screenshots need a real X display");
    const QByteArray configured = qgetenv("NEMORA_SCREENSHOT_DIR");
    // An unset and an empty variable both lead to the folder beside the test program.
    folder_ = QDir(configured.isEmpty()
                       ? QCoreApplication::applicationDirPath() + QStringLiteral("/screenshots")
                       : QString::fromLocal8Bit(configured));
    QVERIFY(folder_.mkpath(QStringLiteral(".")));
    std::printf("Screenshots go to %s\n", qPrintable(folder_.absolutePath()));
    // Output to a pipe is buffered, so the flush brings the path out before the tests run.
    std::fflush(stdout);

    QVERIFY(openWindow(QPoint(200, 100)));
  }

  void cleanupTestCase() { app_.reset(); }

  // The row names become file names, so they must be unique and usable as such.
  void screens_data() {
    QTest::addColumn<Screen>("screen");
    QTest::newRow("step0-introduction")
        << Screen{0, 2, std::nullopt, "", "", 0.1, true, true, false};
    QTest::newRow("step1-preparation")
        << Screen{1, 2, std::nullopt, "", "", 0.2, true, true, false};
    QTest::newRow("step2-connection") << Screen{2, 2, std::nullopt, "", "", 0.3, true, true, false};
    QTest::newRow("step3-found") << Screen{3, 2, std::nullopt, "", "", 0.4, true, true, false};
    QTest::newRow("step3-not-found") << Screen{3, 1, std::nullopt, "", "", 0.4, false, true, false};
    QTest::newRow("step3-not-found-no-driver") << Screen{
        3, 1, std::nullopt, "", "", 0.4, false, true, false, NoPortCause::DeviceWithoutDriver};
    QTest::newRow("step3-not-found-no-usb-device")
        << Screen{3, 1, std::nullopt, "", "", 0.4, false, true, false, NoPortCause::NoUsbDevice};
    QTest::newRow("step4-writing")
        << Screen{4, 2, std::nullopt, "書き込み中", "", 0.6, false, false, true};
    QTest::newRow("step4-failed") << Screen{4, 2, 1, "書き込み中", "", 0.6, false, true, true};
    QTest::newRow("step4-failed-driver-refused-settings") << Screen{
        4, 2, 1, "書き込み中", "", 0.6, false, true, false, NoPortCause::Unknown, false, true};
    // This row has no return code: the error is carried by the header, the message and
    // uploaderBlocked.
    QTest::newRow("step4-uploader-blocked")
        << Screen{4,
                  2,
                  std::nullopt,
                  "エラーが発生しました",
                  "戻るボタンを押下しはじめからやり直してください。",
                  0.5,
                  false,
                  true,
                  false,
                  NoPortCause::Unknown,
                  true};
    QTest::newRow("step5-done") << Screen{5, 2, std::nullopt, "", "", 1.0, true, true, false};
  }

  void screens() {
    QFETCH(Screen, screen);
    changeState([&](WizardState& s) {
      s.uploadLog = kLog;
      s.uploadReturnCode = screen.returnCode;
      s.currentStep = stepAt(screen.step);
      s.portsBefore = {QStringLiteral("/dev/ttyS0")};
      s.portsAfter = {QStringLiteral("/dev/ttyS0"), QStringLiteral("/dev/ttyUSB0")};
      // With 1 only /dev/ttyS0 remains, the same as portsBefore, so no port is new; with 2
      // /dev/ttyUSB0 is the new one.
      s.portsAfter = s.portsAfter.mid(0, screen.portsAfter);
      s.writeHeaderText = screen.writeHeader;
      s.writeMessage = screen.writeMessage;
      s.progressRatio = screen.ratio;
      s.nextEnabled = screen.nextEnabled;
      s.backEnabled = screen.backEnabled;
      s.showDetails = screen.showDetails;
      s.noPortCause = screen.noPortCause;
      s.uploaderBlocked = screen.uploaderBlocked;
      s.portSettingsRefused = screen.portSettingsRefused;
    });
    // A failed check inside a helper returns only from that helper, so the test has to stop itself
    // here.
    if (QTest::currentTestFailed()) return;
    QCOMPARE(wizard()->currentPage(), wizard()->page(stepAt(screen.step)));
    for (auto* image : app_->findChildren<AssetImage*>()) {
      // Waits with the event loop running; hidden pictures are skipped because they do not appear
      // in the capture.
      if (image->isVisible()) QTRY_VERIFY(image->isLoaded());
    }
    settleLayouts();
    QCoreApplication::processEvents();
    // Draw and flush now, so that the window system holds this frame.
    app_->repaint();

    const QImage shot = app_->screen()->grabWindow(app_->winId()).toImage();
    QVERIFY(!shot.isNull());
    // The capture is in device pixels: at a ratio of 2 it measures 1800 by 1500, which divides
    // back to 900 by 750.
    QCOMPARE(shot.size() / shot.devicePixelRatio(), QSize(900, 750));
    QSet<QRgb> colours;
    // Samples every third pixel both ways and stops after the row that brings the count to 16, as
    // more than 2 already passes.
    for (int y = 0; y < shot.height() && colours.size() < 16; y += 3) {
      for (int x = 0; x < shot.width(); x += 3) colours.insert(shot.pixel(x, y));
    }
    QVERIFY2(colours.size() > 2, "the capture is blank or of one colour");
    const QString file = folder_.filePath(QString::fromLatin1(QTest::currentDataTag()) + ".png");
    QVERIFY(shot.save(file));
    std::printf("  %s\n", qPrintable(file));
  }
};

QTEST_MAIN(WizardScreenshotsTest)
#include "tst_wizard_screenshots.moc"
