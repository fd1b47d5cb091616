// The log box follows a growing log by appending, stays at the end unless the
// user has scrolled up, and never disturbs the user's selection.
#include <QScrollBar>
#include <QTest>
#include <QTextBlock>

#include "log_view.h"
#include "screens_test_support.h"

using namespace nemora;
using namespace nemora::test;

namespace {

QString uploaderLines(int from, int count) {
  QString text;
  for (int i = from; i < from + count; ++i) {
    text += QStringLiteral("avrdude: writing flash page %1 at 0x%2\n").arg(i).arg(i * 128, 4, 16);
  }
  return text;
}

}  // namespace

class LogViewTest : public QObject {
  Q_OBJECT

 private:
  std::unique_ptr<LogView> view_;

 private slots:
  void initTestCase() { useApplicationFont(); }

  void init() {
    view_ = std::make_unique<LogView>();
    view_->resize(800, 270);
    view_->show();
    QVERIFY(QTest::qWaitForWindowExposed(view_.get()));
  }

  void cleanup() { view_.reset(); }

  void followsTheLog_data() {
    QTest::addColumn<QStringList>("logs");
    QTest::addColumn<QString>("shown");
    QTest::newRow("growing in pieces")
        << QStringList{"avr", "avrdude: ", "avrdude: ok\n#"} << "avrdude: ok\n#";
    QTest::newRow("one byte at a time") << QStringList{"a", "ab", "ab\n", "ab\nc"} << "ab\nc";
    QTest::newRow("unchanged") << QStringList{"abc", "abc", "abc"} << "abc";
    QTest::newRow("line breaks of Windows") << QStringList{"a\r\nb\r\n"} << "a\nb\n";
    QTest::newRow("a line break split between pieces") << QStringList{"a\r", "a\r\nb"} << "a\nb";
    QTest::newRow("cleared for a new write") << QStringList{"first write\n", ""} << "";
    QTest::newRow("cleared and refilled, shorter")
        << QStringList{"first write\nfailed\n", "second\n"} << "second\n";
    QTest::newRow("cleared and refilled, longer")
        << QStringList{"first\n", "second write, longer\n"} << "second write, longer\n";
    QTest::newRow("refilled with the same start")
        << QStringList{"avrdude: first\n", "avrdude: second!!\n"} << "avrdude: second!!\n";
  }

  void followsTheLog() {
    QFETCH(QStringList, logs);
    QFETCH(QString, shown);
    for (const QString& log : logs) view_->sync(log);
    QCOMPARE(view_->toPlainText(), shown);
    QCOMPARE(view_->shownLength(), logs.last().size());
  }

  void longLogStaysAtTheEnd() {
    QString log;
    for (int chunk = 0; chunk < 200; ++chunk) {
      log += uploaderLines(chunk * 10, 10);
      view_->sync(log);
    }
    QScrollBar* bar = view_->verticalScrollBar();
    QVERIFY(bar->maximum() > 0);
    QCOMPARE(bar->value(), bar->maximum());
    // The last line (empty, after the final line break) is in view at the bottom.
    const QTextBlock bottom =
        view_->cursorForPosition(QPoint(5, view_->viewport()->height() - 5)).block();
    QCOMPARE(bottom.blockNumber(), view_->document()->blockCount() - 1);
    QVERIFY(view_->followsEnd());
  }

  void scrolledUpStaysWhereTheUserIs() {
    QString log = uploaderLines(0, 300);
    view_->sync(log);
    QScrollBar* bar = view_->verticalScrollBar();
    bar->triggerAction(QAbstractSlider::SliderToMinimum);
    bar->triggerAction(QAbstractSlider::SliderPageStepAdd);
    const int value = bar->value();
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
    QTest::newRow("up to the end") << 20 << -1;
  }

  void selectionSurvivesAppends() {
    QFETCH(int, anchor);
    QFETCH(int, position);
    QString log = uploaderLines(0, 40);
    view_->sync(log);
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
    QCOMPARE(view_->textCursor().anchor(), anchor);
    QCOMPARE(view_->textCursor().position(), position);
    QCOMPARE(view_->textCursor().selectedText(), selected);
  }

  void userCanSelectButNotEdit() {
    view_->sync(QStringLiteral("avrdude done.  Thank you.\n"));
    QVERIFY(view_->isReadOnly());
    QVERIFY(view_->textInteractionFlags() & Qt::TextSelectableByMouse);
    view_->setFocus();
    QTest::keyClicks(view_.get(), QStringLiteral("xyz"));
    QCOMPARE(view_->toPlainText(), QStringLiteral("avrdude done.  Thank you.\n"));
    QTest::keyClick(view_.get(), Qt::Key_A, Qt::ControlModifier);
    QCOMPARE(view_->textCursor().selectedText(),
             QStringLiteral("avrdude done.  Thank you.") + QChar(QChar::ParagraphSeparator));
  }
};

QTEST_MAIN(LogViewTest)
#include "tst_log_view.moc"
