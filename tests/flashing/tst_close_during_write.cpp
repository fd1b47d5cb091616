// Closing the updater's window: while the stand-in uploader writes, a close
// request from the window system (the close button, Alt+F4) asks first;
// outside a write the window closes at once.
#include <QApplication>
#include <QCloseEvent>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <cstdio>
#include <functional>

#include "application_font.h"
#include "close_during_write_dialog.h"
#include "my_app.h"
#include "my_stateful_widget.h"
#include "screens_test_support.h"
#include "stand_in_fixture.h"
#include "step_header.h"
#include "step_page.h"
#include "wizard_button.h"
#include "x11_display.h"

using namespace nemora;
using namespace nemora::test;
using namespace stand_in;

namespace {

const char kQuitChildFlag[] = "--quit-during-write";

const QString kKeepWriting = QStringLiteral("書き込みを続ける");
const QString kQuit = QStringLiteral("終了する");

// A write that has begun and waits for the file GO before it ends well.
const QByteArray kHeldWrite = "chunk Writing | \nchunk #\nawait GO\nchunk  done\nexit 0\n";
// A write that has begun and never ends by itself.
const QByteArray kEndlessWrite = "chunk Writing | \nchunk #\nhang\n";

bool runs(qint64 pid) { return QFileInfo::exists(QStringLiteral("/proc/%1").arg(pid)); }

// Clicks the visible button that assistive technology knows by this name.
bool clickButton(QWidget* root, const QString& name) {
  const auto node = findNode(visibleNodes(root), QAccessible::Button, name);
  auto* button = node ? qobject_cast<QWidget*>(node->iface->object()) : nullptr;
  if (!button) return false;
  QTest::mouseClick(button, Qt::LeftButton);
  return true;
}

// The updater's window over the real flashing job, whose uploader is the
// stand-in following script, in a working directory of its own.
class WriteWindow {
 public:
  WriteWindow(const QString& sealedFolder, const TestBundle& bundle, const QByteArray& script) {
    nemora::StagingRecord staged;
    if (!temp_.isValid()) return;
    uploaderDir_ =
        stageWorkingDirectory(sealedFolder, temp_.path(), Staging::StagedUploader, staged);
    if (uploaderDir_.isEmpty()) return;
    QByteArray text = script;
    text.replace("GO", go().toUtf8());
    if (!useScript(temp_.filePath(QStringLiteral("script")), text,
                   temp_.filePath(QStringLiteral("record")))) {
      return;
    }
    auto work = std::make_unique<JobWork>(true, FlashingJob::kWatchdogInterval);
    work->staged = staged;
    app = std::make_unique<MyApp>(
        std::move(work), makeUploaderLayout(temp_.path(), kWorkingFolderName), bundle.bundle());
    app->resize(900, 750);
    app->show();
    shown_ = QTest::qWaitForWindowExposed(app.get());
  }

  bool isShown() const { return shown_; }
  MyStatefulWidget* wizard() const { return app->wizard(); }
  QString go() const { return temp_.filePath(QStringLiteral("go")); }
  QString uploaderDir() const { return uploaderDir_; }

  // Presses Next as a user does until the step is shown.
  bool pressNextUntil(Step step) {
    while (wizard()->controller().state().currentStep != step) {
      if (!wizard()->nextButton()->isEnabled()) return false;
      QTest::mouseClick(wizard()->nextButton(), Qt::LeftButton);
      QCoreApplication::processEvents();
    }
    return true;
  }

  // The running uploader's process id once it has printed its first mark;
  // 0 when it never did.
  qint64 uploaderOnceWriting() {
    if (!pressNextUntil(Step::Writing)) return 0;
    if (!QTest::qWaitFor([this] { return wizard()->controller().state().uploadLog.contains(u'#'); },
                         kPatienceMs)) {
      return 0;
    }
    auto* uploader = app->findChild<QProcess*>();
    return uploader ? uploader->processId() : 0;
  }

  // What the window manager sends for its close button and for Alt+F4.
  void requestClose() const { X11Display().requestClose(app->winId()); }

  std::unique_ptr<MyApp> app;

 private:
  QTemporaryDir temp_;
  QString uploaderDir_;
  bool shown_ = false;
};

// Waits for the close question and answers it with a click on the named
// button, from inside the question's own event loop.
class Answerer {
 public:
  Answerer(MyStatefulWidget* wizard, std::function<void(CloseDuringWriteDialog*)> answer)
      : wizard_(wizard), answer_(std::move(answer)) {
    timer_.setInterval(20);
    QObject::connect(&timer_, &QTimer::timeout, [this] {
      CloseDuringWriteDialog* question = wizard_->closeQuestion();
      if (!question || !question->isVisible()) return;
      timer_.stop();
      asked = true;
      answer_(question);
    });
    timer_.start();
  }

  bool asked = false;

 private:
  MyStatefulWidget* wizard_;
  std::function<void(CloseDuringWriteDialog*)> answer_;
  QTimer timer_;
};

// Runs in a child process: the write, the close request, "終了する", and the
// event loop that ends once the window has closed, as the updater's does.
int runQuitChild() {
  QTemporaryDir sealed;
  if (!sealed.isValid() || !sealPayloads(sealed.path()).isEmpty()) return 10;
  if (applyApplicationFont(*qApp, fontBundle()) != kApplicationFontFamily) return 11;
  const TestBundle bundle;
  WriteWindow window(sealed.path(), bundle, kEndlessWrite);
  if (!window.isShown()) return 12;
  const qint64 uploader = window.uploaderOnceWriting();
  if (uploader == 0 || !runs(uploader)) return 13;
  std::printf("uploader %lld\n", uploader);
  std::fflush(stdout);

  Answerer answerer(window.wizard(), [](CloseDuringWriteDialog* question) {
    std::printf("answering %s\n", qPrintable(kQuit));
    std::fflush(stdout);
    clickButton(question, kQuit);
  });
  window.requestClose();
  const int code = QApplication::exec();
  std::printf("asked %s, uploader %s\n", answerer.asked ? "yes" : "no",
              runs(uploader) ? "running" : "ended");
  std::fflush(stdout);
  return code;
}

}  // namespace

class CloseDuringWriteTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() {
    useApplicationFont();
    bundle_ = std::make_unique<TestBundle>();
    QVERIFY(sealed_.isValid());
    const QString error = sealPayloads(sealed_.path());
    QVERIFY2(error.isEmpty(), qPrintable(error));
    QVERIFY2(X11Display().isOpen(), "an X display is needed");
  }

  void keepWriting_data() {
    QTest::addColumn<QString>("answer");
    QTest::newRow("書き込みを続ける") << "click";
    QTest::newRow("Escape") << "escape";
    QTest::newRow("Enter presses the default") << "enter";
  }

  // The question keeps the write going: the uploader is not touched, the
  // write ends as it would have, and its result shows.
  void keepWriting() {
    QFETCH(QString, answer);
    WriteWindow window(sealed_.path(), *bundle_, kHeldWrite);
    QVERIFY(window.isShown());
    const qint64 uploader = window.uploaderOnceWriting();
    QVERIFY(uploader != 0);
    QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(window.go() + QStringLiteral(".waiting")),
                             kPatienceMs);

    QString title;
    QStringList texts, buttons;
    bool modal = false, defaultFocused = false;
    Answerer answerer(window.wizard(), [&](CloseDuringWriteDialog* question) {
      title = question->windowTitle();
      modal = question->isModal() && QApplication::activeModalWidget() == question;
      const auto nodes = visibleNodes(question);
      texts = namesOf(nodes, {QAccessible::StaticText});
      buttons = namesOf(nodes, {QAccessible::Button});
      const auto keep = findNode(nodes, QAccessible::Button, kKeepWriting);
      defaultFocused = keep && keep->state.defaultButton &&
                       question->focusWidget() == question->keepWritingButton();
      if (answer == "click") {
        clickButton(question, kKeepWriting);
      } else {
        QTest::keyClick(question->windowHandle(),
                        answer == "escape" ? Qt::Key_Escape : Qt::Key_Return);
      }
    });
    window.requestClose();
    QTRY_VERIFY(answerer.asked);
    QTRY_VERIFY(!window.wizard()->closeQuestion());

    QCOMPARE(title, QStringLiteral("ファームウェアを書き込み中です。"));
    QVERIFY(modal);
    QCOMPARE(texts, (QStringList{QStringLiteral("ファームウェアを書き込み中です。"),
                                 QStringLiteral("今終了すると書き込みが中断され、Nemora01が正常に動"
                                                "作するファームウェアのない状態になるおそれがあ"
                                                "ります。")}));
    QCOMPARE(buttons, (QStringList{kKeepWriting, kQuit}));
    QVERIFY(defaultFocused);
    QVERIFY(window.app->isVisible());
    QVERIFY(runs(uploader));
    QVERIFY(window.wizard()->controller().isWriting());

    QVERIFY(writeFile(window.go(), "go"));
    StepHeader* header = window.wizard()->currentPage()->header();
    QTRY_COMPARE_WITH_TIMEOUT(header->headerText(), QStringLiteral("書き込み完了"), kPatienceMs);
    QVERIFY(window.wizard()->nextButton()->isEnabled());
    QVERIFY(!runs(uploader));
  }

  // The write ends while the question is open, unanswered: the question
  // goes by itself, the window stays with the result, and a close after that
  // asks nothing.
  void questionFollowsTheWrite() {
    WriteWindow window(sealed_.path(), *bundle_, kHeldWrite);
    QVERIFY(window.isShown());
    const qint64 uploader = window.uploaderOnceWriting();
    QVERIFY(uploader != 0);
    QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(window.go() + QStringLiteral(".waiting")),
                             kPatienceMs);
    bool written = false;
    Answerer answerer(window.wizard(),
                      [&](CloseDuringWriteDialog*) { written = writeFile(window.go(), "go"); });
    window.requestClose();
    QTRY_VERIFY(answerer.asked);
    QVERIFY(written);
    StepHeader* header = window.wizard()->currentPage()->header();
    QTRY_COMPARE_WITH_TIMEOUT(header->headerText(), QStringLiteral("書き込み完了"), kPatienceMs);
    QTRY_VERIFY(!window.wizard()->closeQuestion());
    QVERIFY(window.app->isVisible());
    QVERIFY(window.wizard()->nextButton()->isEnabled());

    window.requestClose();
    QTRY_VERIFY(!window.app->isVisible());
    QVERIFY(!window.wizard()->closeQuestion());
  }

  void closeEventCarriesTheAnswer_data() {
    QTest::addColumn<QString>("answer");
    QTest::addColumn<bool>("closes");
    QTest::newRow("書き込みを続ける") << kKeepWriting << false;
    QTest::newRow("終了する") << kQuit << true;
  }

  // A host that receives the close request itself sends the view a close
  // event and closes only when the event was accepted.
  void closeEventCarriesTheAnswer() {
    QFETCH(QString, answer);
    QFETCH(bool, closes);
    WriteWindow window(sealed_.path(), *bundle_, kEndlessWrite);
    QVERIFY(window.isShown());
    const qint64 uploader = window.uploaderOnceWriting();
    QVERIFY(uploader != 0);
    Answerer answerer(window.wizard(),
                      [&](CloseDuringWriteDialog* question) { clickButton(question, answer); });

    QCloseEvent close;
    QCoreApplication::sendEvent(window.app.get(), &close);
    QVERIFY(answerer.asked);
    QCOMPARE(close.isAccepted(), closes);
    QCOMPARE(runs(uploader), !closes);
    QCOMPARE(window.wizard()->controller().isWriting(), !closes);
    // The decrypted files last exactly as long as the write.
    QCOMPARE(decryptedFilesIn(window.uploaderDir()).size(), closes ? 0 : 2);
  }

  void closesAtOnceOutsideAWrite_data() {
    QTest::addColumn<bool>("afterAWrite");
    QTest::newRow("before the write") << false;
    QTest::newRow("after the write") << true;
  }

  void closesAtOnceOutsideAWrite() {
    QFETCH(bool, afterAWrite);
    WriteWindow window(sealed_.path(), *bundle_, "exit 0\n");
    QVERIFY(window.isShown());
    QVERIFY(window.pressNextUntil(afterAWrite ? Step::Writing : Step::Detection));
    if (afterAWrite) {
      QTRY_VERIFY_WITH_TIMEOUT(window.wizard()->nextButton()->isEnabled(), kPatienceMs);
    }
    QVERIFY(!window.wizard()->controller().isWriting());

    // A question would hold the window open: nobody answers it here.
    window.requestClose();
    QTRY_VERIFY(!window.app->isVisible());
    QVERIFY(!window.wizard()->closeQuestion());
  }

  // "終了する" stops the uploader, and the program ends as after any close.
  void quitStopsTheUploaderAndEnds() {
    QProcess child;
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(QCoreApplication::applicationFilePath(), {QString::fromLatin1(kQuitChildFlag)});
    QVERIFY(child.waitForStarted());
    QVERIFY(child.waitForFinished(kPatienceMs * 2));
    const QString output = QString::fromUtf8(child.readAllStandardOutput());
    QCOMPARE(child.exitStatus(), QProcess::NormalExit);
    QVERIFY2(child.exitCode() == 0, qPrintable(output));
    QVERIFY2(output.contains(QStringLiteral("answering ") + kQuit), qPrintable(output));
    QVERIFY2(output.contains(QStringLiteral("asked yes, uploader ended")), qPrintable(output));
    const QString pid = output.section(QStringLiteral("uploader "), 1, 1).section(u'\n', 0, 0);
    QVERIFY(pid.toLongLong() > 0);
    QVERIFY(!runs(pid.toLongLong()));
  }

 private:
  std::unique_ptr<TestBundle> bundle_;
  QTemporaryDir sealed_;
};

int main(int argc, char** argv) {
  QApplication application(argc, argv);
  if (QApplication::arguments().contains(QString::fromLatin1(kQuitChildFlag))) {
    return runQuitChild();
  }
  // The windows of the cases close; the test itself goes on.
  QApplication::setQuitOnLastWindowClosed(false);
  CloseDuringWriteTest test;
  QTEST_SET_MAIN_SOURCE_PATH
  return QTest::qExec(&test, argc, argv);
}

#include "tst_close_during_write.moc"
