// The log box follows a growing log by appending, stays at the end unless the
// user has scrolled up, and never disturbs the user's selection. It reads as
// a log: monospaced, with Japanese glyphs. Its menu's save opens Qt's file
// dialog, in Japanese, in the user's Documents folder, and a failed save
// says why.
#include <unistd.h>
#include <QApplication>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QFontInfo>
#include <QLabel>
#include <QLibraryInfo>
#include <QMenu>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QRawFont>
#include <QSaveFile>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <QTextLayout>
#include <QTimer>
#include <functional>

#include "application_font.h"
#include "log_view.h"
#include "qt_translation.h"
#include "save_failure.h"
#include "screens_test_support.h"
#include "wizard_texts.h"

using namespace nemora;
using namespace nemora::test;

namespace {

// Numbering starts at from, so successive calls continue one log: (0, 10) and then (10, 10) give
// the same text as (0, 20). The address is padded with spaces to four places, so page 1, at byte
// 128, reads "0x  80".
QString uploaderLines(int from, int count) {
  QString text;
  for (int i = from; i < from + count; ++i) {
    text += QStringLiteral("avrdude: writing flash page %1 at 0x%2\n").arg(i).arg(i * 128, 4, 16);
  }
  return text;
}

// Picks ファイルに保存… from the view's menu (opened by Shift+F10) and hands
// each dialog that then opens to answer, which must close it.
void saveThroughMenu(LogView* view, const std::function<void(QDialog*)>& answer) {
  // Two timers, because the Return sent from the menu's handler may not come back until the dialog
  // it opens is closed. That dialog is answered from the other timer. Both are local, so nothing
  // is answered after this function returns.
  QTimer menuDriver, dialogDriver;
  menuDriver.setInterval(20);
  dialogDriver.setInterval(20);
  // Dialogs already handed to answer, so that a later tick does not answer one twice. A QPointer
  // turns null when its dialog is deleted, so a new dialog at the same address is not mistaken for
  // the old one.
  QList<QPointer<QDialog>> answered;
  QObject::connect(&menuDriver, &QTimer::timeout, [&] {
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    if (!menu) return;
    menuDriver.stop();
    for (QAction* item : menu->actions()) {
      // The item is found by its text, so the test does not depend on its place in the menu.
      if (item->text() == nemora::texts::kSaveLog) menu->setActiveAction(item);
    }
    QTest::keyClick(menu, Qt::Key_Return);
  });
  QObject::connect(&dialogDriver, &QTimer::timeout, [&] {
    auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
    // A dialog that is not visible yet is left for a later tick.
    if (!dialog || answered.contains(dialog) || !dialog->isVisible()) return;
    answered << dialog;
    answer(dialog);
  });
  // The timers must run before the key is sent: the click may not return while the menu or a
  // dialog is open, and only the timers can close those.
  menuDriver.start();
  dialogDriver.start();
  view->setFocus();
  QTest::keyClick(view, Qt::Key_F10, Qt::ShiftModifier);
}

// Sets an environment variable for the life of the object.
class ScopedEnvironment {
 public:
  // The old value is read in the initializer list, before the body overwrites it.
  ScopedEnvironment(const char* name, const QByteArray& value)
      : name_(name), had_(qEnvironmentVariableIsSet(name)), old_(qgetenv(name)) {
    qputenv(name, value);
  }
  // A variable that was not set is removed again instead of being left empty. qgetenv gives an
  // empty array in both cases, so had_ is what tells them apart.
  ~ScopedEnvironment() { had_ ? qputenv(name_, old_) : qunsetenv(name_); }

 private:
  // Only the pointer is kept, so the name must outlive the object, as a string literal does.
  const char* name_;
  bool had_;
  QByteArray old_;
};

}  // namespace

// Each test, and each row of a test's data, gets a LogView of its own from init. sync is given the
// whole log so far, not just the new piece, and the view works out what changed.
class LogViewTest : public QObject {
  Q_OBJECT

 private:
  std::unique_ptr<LogView> view_;

 private slots:
  void initTestCase() {
    // As the program does at start, before any window.
    QCOMPARE(installQtJapaneseTranslation(*qApp),
             QDir(QLibraryInfo::path(QLibraryInfo::TranslationsPath)).filePath("qtbase_ja.qm"));
    useApplicationFont();
  }

  void init() {
    view_ = std::make_unique<LogView>();
    // Small enough that a few hundred lines overflow it, which the scrolling tests rely on. The
    // wait for exposure below lets them work with a window that is really on screen.
    view_->resize(800, 270);
    view_->show();
    QVERIFY(QTest::qWaitForWindowExposed(view_.get()));
  }

  void cleanup() { view_.reset(); }

  // Each row lists the successive states of the whole log, then the text the box must show after
  // the last of them.
  void followsTheLog_data() {
    QTest::addColumn<QStringList>("logs");
    QTest::addColumn<QString>("shown");
    QTest::newRow("growing in pieces")
        << QStringList{"avr", "avrdude: ", "avrdude: ok\n#"} << "avrdude: ok\n#";
    QTest::newRow("one byte at a time") << QStringList{"a", "ab", "ab\n", "ab\nc"} << "ab\nc";
    QTest::newRow("unchanged") << QStringList{"abc", "abc", "abc"} << "abc";
    QTest::newRow("line breaks of Windows") << QStringList{"a\r\nb\r\n"} << "a\nb\n";
    // The first sync ends between the two characters of one line break. The second must not make
    // it two breaks.
    QTest::newRow("a line break split between pieces") << QStringList{"a\r", "a\r\nb"} << "a\nb";
    QTest::newRow("cleared for a new write") << QStringList{"first write\n", ""} << "";
    QTest::newRow("cleared and refilled, shorter")
        << QStringList{"first write\nfailed\n", "second\n"} << "second\n";
    // The new log is longer than the old one (21 characters after 6), so length alone would pass
    // it off as growth. The old text is not its beginning, and the box must start afresh.
    QTest::newRow("cleared and refilled, longer")
        << QStringList{"first\n", "second write, longer\n"} << "second write, longer\n";
    // Both logs begin with the same 9 characters and the second is longer (18 after 15), so
    // comparing only the first few characters would wrongly append.
    QTest::newRow("refilled with the same start")
        << QStringList{"avrdude: first\n", "avrdude: second!!\n"} << "avrdude: second!!\n";
  }

  void followsTheLog() {
    QFETCH(QStringList, logs);
    QFETCH(QString, shown);
    for (const QString& log : logs) view_->sync(log);
    QCOMPARE(view_->toPlainText(), shown);
    // shownLength counts the characters of the log as given, not those displayed. "a\r\nb\r\n"
    // counts as 6, although the box shows the 4 of "a\nb\n".
    QCOMPARE(view_->shownLength(), logs.last().size());
  }

  void longLogStaysAtTheEnd() {
    QString log;
    for (int chunk = 0; chunk < 200; ++chunk) {
      log += uploaderLines(chunk * 10, 10);
      view_->sync(log);
    }
    QScrollBar* bar = view_->verticalScrollBar();
    // Without an overflow the next check would compare 0 with 0 and prove nothing.
    QVERIFY(bar->maximum() > 0);
    QCOMPARE(bar->value(), bar->maximum());
    // The last line (empty, after the final line break) is in view at the bottom.
    const QTextBlock bottom =
        view_->cursorForPosition(QPoint(5, view_->viewport()->height() - 5)).block();
    // Blocks are numbered from 0, so the last one is the count less one.
    QCOMPARE(bottom.blockNumber(), view_->document()->blockCount() - 1);
    QVERIFY(view_->followsEnd());
  }

  void scrolledUpStaysWhereTheUserIs() {
    QString log = uploaderLines(0, 300);
    view_->sync(log);
    QScrollBar* bar = view_->verticalScrollBar();
    // To the top and then one page down, which leaves the view at neither end. triggerAction goes
    // the way of a user's scrolling, with the actionTriggered signal that a plain setValue does
    // not send.
    bar->triggerAction(QAbstractSlider::SliderToMinimum);
    bar->triggerAction(QAbstractSlider::SliderPageStepAdd);
    const int value = bar->value();
    // Strictly between the ends: at the top, or at the end, an unchanged value would not show that
    // the view keeps the user's place.
    QVERIFY(value > 0 && value < bar->maximum());
    QVERIFY(!view_->followsEnd());

    log += uploaderLines(300, 300);
    view_->sync(log);
    QCOMPARE(bar->value(), value);

    // Back at the end, the view follows again.
    bar->triggerAction(QAbstractSlider::SliderToMaximum);
    log += uploaderLines(600, 50);
    view_->sync(log);
    QCOMPARE(bar->value(), bar->maximum());
  }

  void selectionSurvivesAppends_data() {
    QTest::addColumn<int>("anchor");
    QTest::addColumn<int>("position");
    QTest::newRow("inside the text") << 10 << 60;
    QTest::newRow("selected backwards") << 60 << 10;
    // -1 stands for the end of the document, which is known only once the text is in. This is the
    // delicate row: appended text goes in exactly where the selection ends and must not stretch
    // it.
    QTest::newRow("up to the end") << 20 << -1;
  }

  void selectionSurvivesAppends() {
    QFETCH(int, anchor);
    QFETCH(int, position);
    QString log = uploaderLines(0, 40);
    view_->sync(log);
    // characterCount includes the paragraph separator that closes the document, so the last cursor
    // position is one less: 3 for "abc", whose count is 4.
    if (position < 0) position = view_->document()->characterCount() - 1;
    QTextCursor cursor(view_->document());
    cursor.setPosition(anchor);
    cursor.setPosition(position, QTextCursor::KeepAnchor);
    view_->setTextCursor(cursor);
    const QString selected = view_->textCursor().selectedText();
    QVERIFY(!selected.isEmpty());

    for (int i = 0; i < 20; ++i) {
      log += uploaderLines(40 + i, 1);
      view_->sync(log);
    }
    // Anchor and position are compared separately, since a backwards selection (60 to 10) turned
    // round would still have the same selected text.
    QCOMPARE(view_->textCursor().anchor(), anchor);
    QCOMPARE(view_->textCursor().position(), position);
    QCOMPARE(view_->textCursor().selectedText(), selected);
  }

  // avrdude's tables keep their columns, and the Japanese of a path or a
  // system message has its glyphs, from the bundled font where the
  // monospaced one has none. The size stays the application font's, which
  // the box had before.
  void logReadsAsALog() {
    const QString japanese = QStringLiteral("設定ファイル山田書き込み");
    view_->sync(
        QStringLiteral("         Using Port                    : /dev/ttyUSB0\n"
                       "avrdude: 設定ファイル /home/山田/avrdude.conf\n"));
    const QFont font = view_->font();
    QVERIFY2(QFontInfo(font).fixedPitch(), qPrintable(QFontInfo(font).family()));
    QCOMPARE(QFontInfo(font).pixelSize(), QFontInfo(QApplication::font()).pixelSize());

    const QFontMetricsF metrics(font);
    // Narrow and wide letters, digits, a space and the signs of a progress bar: in a proportional
    // font some would differ in width from W.
    const QString latin = QStringLiteral("iWm0 .#|:_");
    for (const QChar c : latin) {
      QVERIFY2(metrics.horizontalAdvance(c) == metrics.horizontalAdvance(u'W'),
               qPrintable(QStringLiteral("'%1' is %2 wide, W %3")
                              .arg(c)
                              .arg(metrics.horizontalAdvance(c))
                              .arg(metrics.horizontalAdvance(u'W'))));
    }

    int missing = 0;
    // Adds one for each character without a glyph. Spaces and line breaks are passed over because
    // they need not have one.
    for (const QChar c : view_->toPlainText()) missing += !c.isSpace() && !metrics.inFont(c);
    QCOMPARE(missing, 0);
    // Drawn from the bundled font, not a box: no glyph is the "missing" one.
    QTextLayout layout(japanese, font);
    // A layout has no glyph runs until a line has been laid out, so one line is made without
    // painting anything.
    layout.beginLayout();
    layout.createLine();
    layout.endLayout();
    const QList<QGlyphRun> runs = layout.glyphRuns();
    QVERIFY(!runs.isEmpty());
    for (const QGlyphRun& run : runs) {
      QCOMPARE(run.rawFont().familyName(), kApplicationFontFamily);
      QVERIFY(!run.glyphIndexes().contains(0));
    }
  }

  // The dialog opens in the Documents folder (under whatever name the
  // desktop gives it), or in the home folder when there is none; it never
  // makes one.
  void saveDialogOpensInDocuments_data() {
    QTest::addColumn<QString>("documents");  // below home; empty: none
    QTest::addColumn<QString>("userDirs");   // the desktop's user-dirs.dirs; empty: none
    QTest::addColumn<QString>("opensIn");    // below home
    QTest::newRow("Documents") << "Documents" << QString() << "Documents";
    QTest::newRow("a Japanese desktop's ドキュメント")
        << "ドキュメント"
        << "XDG_DOCUMENTS_DIR=\"$HOME/ドキュメント\"\n"
        << "ドキュメント";
    QTest::newRow("no Documents folder: home") << QString() << QString() << QString();
  }

  void saveDialogOpensInDocuments() {
    QFETCH(QString, documents);
    QFETCH(QString, userDirs);
    QFETCH(QString, opensIn);
    QTemporaryDir home;
    QVERIFY(home.isValid());
    const QDir homeDir(home.path());
    // Made by the test itself, so the final listing of the home folder expects it in every row.
    QVERIFY(homeDir.mkpath(QStringLiteral(".config")));
    if (!documents.isEmpty()) QVERIFY(homeDir.mkpath(documents));
    if (!userDirs.isEmpty()) {
      QFile dirs(homeDir.filePath(QStringLiteral(".config/user-dirs.dirs")));
      QVERIFY(dirs.open(QIODevice::WriteOnly));
      dirs.write(userDirs.toUtf8());
    }
    // Both variables are needed: an inherited XDG_CONFIG_HOME would lead to the real user's
    // user-dirs.dirs. They are restored in reverse order, before the temporary home is removed,
    // because home was declared first.
    ScopedEnvironment homeVariable("HOME", QFile::encodeName(home.path()));
    ScopedEnvironment configVariable(
        "XDG_CONFIG_HOME", QFile::encodeName(homeDir.filePath(QStringLiteral(".config"))));
    view_->sync(QStringLiteral("avrdude done.  Thank you.\n"));

    QString folder, proposed;
    saveThroughMenu(view_.get(), [&](QDialog* dialog) {
      auto* chooser = qobject_cast<QFileDialog*>(dialog);
      if (chooser) {
        folder = chooser->directory().absolutePath();
        proposed = chooser->selectedFiles().value(0);
      }
      // Closed whatever kind of dialog it is. If it was not a file dialog, folder stays empty and
      // the check below fails after its timeout, instead of the test hanging on an open dialog.
      dialog->reject();
    });
    QTRY_VERIFY(!folder.isEmpty());
    const QString expected = opensIn.isEmpty() ? home.path() : homeDir.filePath(opensIn);
    QCOMPARE(folder, expected);
    QCOMPARE(QFileInfo(proposed).absolutePath(), expected);
    QVERIFY2(QFileInfo(proposed).fileName().startsWith(QStringLiteral("nemora01-update-log-")),
             qPrintable(proposed));
    // The whole home is listed, hidden entries too, so a folder made on the side would show. The
    // row without Documents must leave only .config.
    QCOMPARE(
        homeDir.entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
        QStringList{".config"} + (documents.isEmpty() ? QStringList() : QStringList{documents}));
  }

  // Qt's own file dialog, which Linux without a desktop's theme shows,
  // speaks Japanese as the wizard does.
  void fileDialogSpeaksJapanese() {
    view_->sync(QStringLiteral("avrdude done.  Thank you.\n"));
    QString accept, reject, fileNameLabel;
    QImage shot;
    saveThroughMenu(view_.get(), [&](QDialog* dialog) {
      auto* buttons = dialog->findChild<QDialogButtonBox*>();
      // A dialog without a button box gives an empty list, so the texts stay empty and the
      // comparisons below fail without a null pointer being followed.
      for (QAbstractButton* button : buttons ? buttons->buttons() : QList<QAbstractButton*>()) {
        const auto role = buttons->buttonRole(button);
        if (role == QDialogButtonBox::AcceptRole) accept = button->text();
        if (role == QDialogButtonBox::RejectRole) reject = button->text();
      }
      if (auto* label = dialog->findChild<QLabel*>(QStringLiteral("fileNameLabel"))) {
        fileNameLabel = label->text();
      }
      // Taken before the dialog closes. A picture that is not null also tells the wait below that
      // the texts have been read.
      shot = dialog->grab().toImage();
      dialog->reject();
    });
    QTRY_VERIFY(!shot.isNull());
    QCOMPARE(accept, QStringLiteral("保存(&S)"));
    QCOMPARE(reject, QStringLiteral("キャンセル"));
    QCOMPARE(fileNameLabel, QStringLiteral("ファイル名(&N):"));
    const QString shots = qEnvironmentVariable("NEMORA_SCREENSHOT_DIR");
    if (!shots.isEmpty()) {
      QDir().mkpath(shots);
      QVERIFY(shot.save(QDir(shots).filePath(QStringLiteral("save-log-dialog.png"))));
    }
  }

  // A save that fails says so, and under it the system's reason.
  void failedSaveSaysWhy_data() {
    QTest::addColumn<QString>("folder");  // empty: a new folder without write permission
    QTest::newRow("a folder without write permission") << QString();
    QTest::newRow("a folder of the system's that no one writes to") << "/proc";
  }

  void failedSaveSaysWhy() {
    QFETCH(QString, folder);
    QTemporaryDir temp;
    QVERIFY(temp.isValid());
    if (folder.isEmpty()) {
      // Only the first row is skipped for root; the /proc row still runs.
      if (geteuid() == 0) QSKIP("root writes into a folder without write permission");
      folder = temp.filePath(QStringLiteral("read-only"));
      QVERIFY(QDir().mkpath(folder));
      // The folder can be entered and listed, but no file can be created in it.
      QVERIFY(QFile::setPermissions(folder, QFile::ReadOwner | QFile::ExeOwner));
    }
    const QString path = QDir(folder).filePath(QStringLiteral("nemora01-log.txt"));
    // What the system says to the same attempt.
    QSaveFile probe(path);
    // QSaveFile creates a temporary file beside its target, so it already fails on open here. Its
    // message is compared instead of a fixed text, which would depend on the system and its
    // language.
    QVERIFY(!probe.open(QIODevice::WriteOnly));
    const QString reason = probe.errorString();
    QVERIFY(!reason.isEmpty());

    view_->sync(QStringLiteral("avrdude done.  Thank you.\n"));
    QString text, informative;
    bool shown = false;
    saveThroughMenu(view_.get(), [&](QDialog* dialog) {
      // Two dialogs come in turn: the file dialog, which is given the path and accepted, and then
      // the message box that reports the failure.
      if (auto* chooser = qobject_cast<QFileDialog*>(dialog)) {
        chooser->selectFile(path);
        // accept is protected in QFileDialog but public in QDialog. The call is virtual, so the
        // file dialog's own accept still runs.
        static_cast<QDialog*>(chooser)->accept();
        return;
      }
      if (auto* box = qobject_cast<QMessageBox*>(dialog)) {
        text = box->text();
        informative = box->informativeText();
        shown = true;
        box->accept();
      }
    });
    QTRY_VERIFY(shown);
    QCOMPARE(text, QStringLiteral("ログを保存できませんでした。"));
    QCOMPARE(informative, reason);
    QVERIFY(!QFileInfo::exists(path));
  }

  // Under the system's reason, a save that lacked access while Windows
  // Security's Controlled Folder Access is on names that protection.
  void failureReasonNamesControlledFolderAccess_data() {
    QTest::addColumn<bool>("lackedAccess");
    QTest::addColumn<bool>("protectionOn");
    QTest::addColumn<bool>("named");
    QTest::newRow("no access, protection on") << true << true << true;
    QTest::newRow("no access, protection off") << true << false << false;
    // A failure for another reason must not blame the protection, even while it is on.
    QTest::newRow("a full disk, protection on") << false << true << false;
  }

  void failureReasonNamesControlledFolderAccess() {
    QFETCH(bool, lackedAccess);
    QFETCH(bool, protectionOn);
    QFETCH(bool, named);
    const QString system = QStringLiteral("Access is denied.");
    // Both facts are passed in, so nothing depends on this machine's settings. Unless both are
    // true, the system's reason must come back unchanged.
    QCOMPARE(nemora::saveFailureReason(system, lackedAccess, protectionOn),
             named ? system + QStringLiteral(
                                  "\nWindows セキュリティの「コントロールされたフォルダー アクセ"
                                  "ス」が保存を止めた可能性があります。別のフォルダーを選ぶか、この"
                                  "アプリを許可してください。")
                   : system);
  }

  void userCanSelectButNotEdit() {
    view_->sync(QStringLiteral("avrdude done.  Thank you.\n"));
    QVERIFY(view_->isReadOnly());
    QVERIFY(view_->textInteractionFlags() & Qt::TextSelectableByMouse);
    view_->setFocus();
    QTest::keyClicks(view_.get(), QStringLiteral("xyz"));
    QCOMPARE(view_->toPlainText(), QStringLiteral("avrdude done.  Thank you.\n"));
    QTest::keyClick(view_.get(), Qt::Key_A, Qt::ControlModifier);
    // selectedText gives a line break as U+2029, not "\n", so the expected text ends with that
    // separator.
    QCOMPARE(view_->textCursor().selectedText(),
             QStringLiteral("avrdude done.  Thank you.") + QChar(QChar::ParagraphSeparator));
  }
};

// Makes the QApplication before the tests run, which the widgets and the qApp in initTestCase
// need.
QTEST_MAIN(LogViewTest)
#include "tst_log_view.moc"
