// Every step and variant as a user and a screen reader meet it.
#include <QApplication>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>

#include "asset_image.h"
#include "details_switch.h"
#include "log_box.h"
#include "log_view.h"
#include "my_app.h"
#include "my_stateful_widget.h"
#include "scaled_down_text.h"
#include "screens_test_support.h"
#include "step_bar.h"
#include "step_header.h"
#include "step_page.h"
#include "text_label.h"
#include "theme.h"
#include "wizard_button.h"
#include "wizard_texts.h"

using namespace nemora;
using namespace nemora::test;

namespace {

struct Setting {
  int step = 0;
  int portsBefore = 1;
  int portsAfter = 2;
  std::optional<int> returnCode = {};
  QString writeHeader = {};
  QString writeMessage = {};
  double ratio = 0.1;
  bool nextEnabled = true;
  bool backEnabled = true;
  QString log = {};
  std::optional<QString> missingGroup = {};
  bool portAccessDenied = false;
  bool portBusy = false;
  bool noPort = false;
  std::optional<int> silentSeconds = {};
  NoPortCause noPortCause = NoPortCause::Unknown;
  bool uploaderBlocked = false;
  bool portSettingsRefused = false;
};

// Buttons: "B" Back, "N" Next, "F" Finish; lower case when disabled.
QString buttonsOf(const QList<AccessibleNode>& nodes) {
  // The letters come in the order of the nodes, so the result checks the reading order too. A
  // button missing from the nodes gives no letter at all, which differs from a disabled one: "N"
  // has no Back, "bN" has one that is off.
  QString shown;
  for (const auto& node : nodes) {
    if (node.role != QAccessible::Button) continue;
    QChar letter;
    if (node.name == texts::kBack) letter = QLatin1Char('B');
    if (node.name == texts::kNext) letter = QLatin1Char('N');
    if (node.name == texts::kFinish) letter = QLatin1Char('F');
    // A default QChar is null, so buttons with another name are skipped.
    if (letter.isNull()) continue;
    shown += node.state.disabled ? letter.toLower() : letter;
  }
  return shown;
}

// Allows a difference of 4 in each channel and ignores alpha. Against the teal 55, 122, 138 a red
// of 59 still passes and 60 does not.
bool near(const QColor& a, const QColor& b) {
  return std::abs(a.red() - b.red()) <= 4 && std::abs(a.green() - b.green()) <= 4 &&
         std::abs(a.blue() - b.blue()) <= 4;
}

// Tests each pixel of the image; the bool from near() adds 0 or 1.
int countNear(const QImage& image, const QColor& colour) {
  int count = 0;
  for (int y = 0; y < image.height(); ++y) {
    for (int x = 0; x < image.width(); ++x) count += near(image.pixelColor(x, y), colour);
  }
  return count;
}

// The nodes outside the step bar: the shown step and the button row.
QList<AccessibleNode> withoutStepBar(const QList<AccessibleNode>& nodes) {
  // Step bar items are static text themselves, so without this filter their names would mix with
  // the texts that a row expects of the shown page.
  QList<AccessibleNode> rest;
  for (const auto& node : nodes) {
    if (!qobject_cast<StepBarItem*>(node.iface->object())) rest.append(node);
  }
  return rest;
}

// Numbers from 0, so a shorter list is the start of a longer one: ports(2) and ports(3) differ
// only in /dev/ttyUSB2. ports(0) is empty.
QStringList ports(int count) {
  QStringList list;
  for (int i = 0; i < count; ++i) list.append(QStringLiteral("/dev/ttyUSB%1").arg(i));
  return list;
}

}  // namespace

// Lets Setting be a column of test data. The macro has to stand at global scope and before the
// first addColumn or QFETCH of the type.
Q_DECLARE_METATYPE(Setting)

class WizardStepsTest : public QObject, private WizardWindowFixture {
  Q_OBJECT

 private:
  void apply(const Setting& setting) {
    changeState([&](WizardState& s) {
      s.uploadReturnCode = setting.returnCode;
      s.uploadLog = setting.log;
      s.currentStep = stepAt(setting.step);
      s.portsBefore = ports(setting.portsBefore);
      s.portsAfter = ports(setting.portsAfter);
      s.writeHeaderText = setting.writeHeader;
      s.writeMessage = setting.writeMessage;
      s.progressRatio = setting.ratio;
      s.nextEnabled = setting.nextEnabled;
      s.backEnabled = setting.backEnabled;
      s.missingSerialPortGroup = setting.missingGroup;
      s.portAccessDenied = setting.portAccessDenied;
      s.portBusy = setting.portBusy;
      s.uploadHadNoPort = setting.noPort;
      s.silentSeconds = setting.silentSeconds;
      s.noPortCause = setting.noPortCause;
      s.uploaderBlocked = setting.uploaderBlocked;
      s.portSettingsRefused = setting.portSettingsRefused;
    });
    if (QTest::currentTestFailed()) return;
    QVERIFY(wizard()->currentPage() == wizard()->page(stepAt(setting.step)));
  }

 private slots:
  // One window serves all the tests of this class, so a state set in one test is still there when
  // the next begins.
  void initTestCase() {
    prepareFontAndPictures();
    QVERIFY(openWindow());
  }

  // Destroys the shared window while the application object still exists.
  void cleanupTestCase() { app_.reset(); }

  // Runs before each test function and each data row. It drops the previous upload's log, exit
  // code and missing port mark; step, ports and button flags stay until apply() or a click changes
  // them.
  void init() {
    changeState([](WizardState& s) {
      s.uploadLog.clear();
      s.uploadReturnCode.reset();
      s.uploadHadNoPort = false;
    });
  }

  void steps_data() {
    QTest::addColumn<Setting>("setting");
    QTest::addColumn<QStringList>("texts");
    QTest::addColumn<QString>("buttons");
    QTest::addColumn<QString>("activeSteps");
    QTest::addColumn<double>("ringValue");

    const QString intro = texts::kIntroduction + QStringLiteral("Nemora01_V1100.enc");
    QTest::newRow("0 introduction")
        << Setting{.step = 0, .ratio = 0.1}
        << QStringList{"STEP\n1", "はじめに", intro, texts::kOverview.description} << "N"
        << "100000" << 0.1;
    QTest::newRow("1 preparation") << Setting{.step = 1, .ratio = 0.2}
                                   << QStringList{"STEP\n2",
                                                  "準備",
                                                  "1. ツルを開いてNemora01の電源を入れてください。",
                                                  texts::kSwitchOn.description,
                                                  "2. "
                                                  "PCにUSBケーブルを接続してください。\n（Nemora01"
                                                  "にはまだUSBケーブルを接続しないでください）",
                                                  texts::kCableToPc.description,
                                                  "3. 準備が完了したら「次へ」を押してください。"}
                                   << "BN"
                                   << "110000" << 0.2;
    QTest::newRow("2 connection")
        << Setting{.step = 2, .ratio = 0.3}
        << QStringList{"STEP\n3", "接続",
                       "1. Nemora01の本体のUSB端子にケーブルを接続してください。",
                       texts::kCableToDevice.description,
                       "2. 接続が完了したら「次へ」を押してください。"}
        << "BN"
        << "111000" << 0.3;
    QTest::newRow("3 found: one more port")
        << Setting{.step = 3, .portsBefore = 2, .portsAfter = 3, .ratio = 0.4}
        << QStringList{"STEP\n4", "検出成功", "Nemora01を検出できました。",
                       "アップデートを開始します。「次へ」を押してください。\n通常、10秒程度で終了"
                       "します。"}
        << "BN"
        << "111100" << 0.4;
    const QString notFound =
        "• Nemora01の電源がオンになっていることを確認してください。(ツルが開いている) \n"
        "• USBケーブルがしっかり接続されていることを確認してください。\n\n"
        "上記の項目を確認したら「戻る」ボタンを押して再度デバイスを検出してください。";
    QTest::newRow("3 not found: same ports")
        << Setting{.step = 3, .portsBefore = 1, .portsAfter = 1, .ratio = 0.4, .nextEnabled = false}
        << QStringList{"STEP\n4", "検出失敗", "Nemora01を検出できませんでした。", notFound,
                       texts::kUnplugBeforeBack}
        << "Bn"
        << "111100" << 0.4;
    // What the USB devices told, between the not-found text and the line
    // that says to unplug.
    QTest::newRow("3 not found: a USB device without a driver")
        << Setting{.step = 3,
                   .portsBefore = 1,
                   .portsAfter = 1,
                   .ratio = 0.4,
                   .nextEnabled = false,
                   .noPortCause = NoPortCause::DeviceWithoutDriver}
        << QStringList{"STEP\n4",
                       "検出失敗",
                       "Nemora01を検出できませんでした。",
                       notFound,
                       "Nemora01はPCにつながっていますが、シリアルポートとして認識されていません。"
                       "USBシリアルドライバーが入っていない可能性があります。デバイスマネージャー"
                       "の「ほかのデバイス」に表示される機器のドライバーを入れてから、もう一度お試"
                       "しください。",
                       texts::kUnplugBeforeBack}
        << "Bn"
        << "111100" << 0.4;
    QTest::newRow("3 not found: no USB device came")
        << Setting{.step = 3,
                   .portsBefore = 1,
                   .portsAfter = 1,
                   .ratio = 0.4,
                   .nextEnabled = false,
                   .noPortCause = NoPortCause::NoUsbDevice}
        << QStringList{"STEP\n4",
                       "検出失敗",
                       "Nemora01を検出できませんでした。",
                       notFound,
                       "ケーブルを差してもUSB機器が見つかりませんでした。充電専用のケーブルでは通"
                       "信できません。データ通信に対応したケーブルをお使いください。",
                       texts::kUnplugBeforeBack}
        << "Bn"
        << "111100" << 0.4;
    // A cause left from an earlier pass says nothing once the device is found.
    QTest::newRow("3 found, a cause from before")
        << Setting{.step = 3,
                   .portsBefore = 2,
                   .portsAfter = 3,
                   .ratio = 0.4,
                   .noPortCause = NoPortCause::NoUsbDevice}
        << QStringList{"STEP\n4", "検出成功", "Nemora01を検出できました。",
                       "アップデートを開始します。「次へ」を押してください。\n通常、10秒程度で終了"
                       "します。"}
        << "BN"
        << "111100" << 0.4;
    QTest::newRow("3 not found: two more ports")
        << Setting{.step = 3, .portsBefore = 0, .portsAfter = 2, .ratio = 0.4, .nextEnabled = false}
        << QStringList{"STEP\n4", "検出失敗", "Nemora01を検出できませんでした。", notFound,
                       texts::kUnplugBeforeBack}
        << "Bn"
        << "111100" << 0.4;
    QTest::newRow("4 writing") << Setting{.step = 4,
                                          .writeHeader = "書き込み中",
                                          .ratio = 0.5,
                                          .nextEnabled = false,
                                          .backEnabled = false}
                               << QStringList{"STEP\n5", "書き込み中", "", "詳細表示"} << "bn"
                               << "111110" << 0.5;
    // The waiting line comes first, in the body's plain style.
    QTest::newRow("4 writing, the uploader silent for 7 seconds")
        << Setting{.step = 4,
                   .writeHeader = "書き込み中",
                   .writeMessage = "ファームウェアを書き込んでいます..",
                   .ratio = 0.52,
                   .nextEnabled = false,
                   .backEnabled = false,
                   .silentSeconds = 7}
        << QStringList{"STEP\n5", "書き込み中", "Nemora01の応答を待っています…（7秒）",
                       "ファームウェアを書き込んでいます..", "詳細表示"}
        << "bn"
        << "111110" << 0.52;
    QTest::newRow("4 success, return code 0")
        << Setting{.step = 4,
                   .returnCode = 0,
                   .writeHeader = "job header",
                   .writeMessage = "job message",
                   .ratio = 1.0,
                   .nextEnabled = true,
                   .backEnabled = false}
        << QStringList{"STEP\n5", "job header", "job message", "詳細表示"} << "bN"
        << "111110" << 1.0;
    QTest::newRow("4 failure recognised in the log, return code 0")
        << Setting{.step = 4,
                   .returnCode = 0,
                   .writeHeader = "job failure",
                   .writeMessage = "job advice",
                   .ratio = 0.7,
                   .nextEnabled = false,
                   .backEnabled = true}
        << QStringList{"STEP\n5", "job failure", "job advice", texts::kUnplugBeforeBack, "詳細表示"}
        << "Bn"
        << "111110" << 0.7;
    QTest::newRow("4 job failed with an error")
        << Setting{.step = 4,
                   .writeHeader = "エラーが発生しました",
                   .writeMessage = "戻るを押下しはじめからやり直してください。",
                   .ratio = 0.4,
                   .nextEnabled = false,
                   .backEnabled = true}
        << QStringList{"STEP\n5", "エラーが発生しました",
                       "戻るを押下しはじめからやり直してください。", texts::kUnplugBeforeBack,
                       "詳細表示"}
        << "Bn"
        << "111110" << 0.4;
    QTest::newRow("4 uploader exited with 1")
        << Setting{.step = 4,
                   .returnCode = 1,
                   .writeHeader = "書き込み中",
                   .writeMessage = "ignored",
                   .ratio = 0.6,
                   .nextEnabled = false,
                   .backEnabled = true}
        << QStringList{"STEP\n5",
                       "書き込み失敗",
                       "ファームウェアの書き込みに失敗しました。",
                       "• "
                       "Nemora01の電源がオンになっていることを確認してください。(ツルが開いている) "
                       "\n"
                       "• USBケーブルがしっかり接続されていることを確認してください。\n\n"
                       "上記の項目を確認したら「戻る」ボタンを押して再度ファームウェアを書き込んで"
                       "ください。",
                       texts::kUnplugBeforeBack,
                       "詳細表示"}
        << "Bn"
        << "111110" << 0.6;
    QTest::newRow("4 uploader exited with 1, the port was not allowed")
        << Setting{.step = 4,
                   .returnCode = 1,
                   .writeHeader = "書き込み中",
                   .ratio = 0.6,
                   .nextEnabled = false,
                   .backEnabled = true,
                   .missingGroup = "dialout",
                   .portAccessDenied = true}
        << QStringList{"STEP\n5",
                       "書き込み失敗",
                       "ファームウェアの書き込みに失敗しました。",
                       texts::kWriteFailedText,
                       "このユーザーにはシリアルポートを使用する権限がありません。端末で「sudo "
                       "usermod -aG dialout $USER」を実行し、一度ログアウトしてから再度ログインして"
                       "ください。",
                       texts::kUnplugBeforeBack,
                       "詳細表示"}
        << "Bn"
        << "111110" << 0.6;
    // A group without a name cannot be joined: no advice rather than wrong advice.
    QTest::newRow("4 uploader exited with 1, the port was not allowed, no group told")
        << Setting{.step = 4,
                   .returnCode = 1,
                   .writeHeader = "書き込み中",
                   .ratio = 0.6,
                   .nextEnabled = false,
                   .backEnabled = true,
                   .portAccessDenied = true}
        << QStringList{"STEP\n5",
                       "書き込み失敗",
                       "ファームウェアの書き込みに失敗しました。",
                       texts::kWriteFailedText,
                       texts::kUnplugBeforeBack,
                       "詳細表示"}
        << "Bn"
        << "111110" << 0.6;
    QTest::newRow("4 uploader exited with 1, another program held the port")
        << Setting{.step = 4,
                   .returnCode = 1,
                   .writeHeader = "書き込み中",
                   .ratio = 0.6,
                   .nextEnabled = false,
                   .backEnabled = true,
                   .portBusy = true}
        << QStringList{"STEP\n5",
                       "書き込み失敗",
                       "ファームウェアの書き込みに失敗しました。",
                       texts::kWriteFailedText,
                       "ポートが別のアプリで使用中です。そのアプリを終了してから、もう一度お試"
                       "しください。",
                       texts::kUnplugBeforeBack,
                       "詳細表示"}
        << "Bn"
        << "111110" << 0.6;
    QTest::newRow("4 uploader exited with 1, the driver refused the port's settings")
        << Setting{.step = 4,
                   .returnCode = 1,
                   .writeHeader = "書き込み中",
                   .ratio = 0.6,
                   .nextEnabled = false,
                   .backEnabled = true,
                   .portSettingsRefused = true}
        << QStringList{"STEP\n5",
                       "書き込み失敗",
                       "ファームウェアの書き込みに失敗しました。",
                       texts::kWriteFailedText,
                       "USBシリアルドライバーがポートの設定を受け付けませんでした。ドライバーを更新"
                       "するか、以前のバージョンに戻してから、もう一度お試しください。",
                       texts::kUnplugBeforeBack,
                       "詳細表示"}
        << "Bn"
        << "111110" << 0.6;
    QTest::newRow("4 no uploader could start, security settings refused it")
        << Setting{.step = 4,
                   .writeHeader = "エラーが発生しました",
                   .writeMessage = "戻るボタンを押下しはじめからやり直してください。",
                   .ratio = 0.5,
                   .nextEnabled = false,
                   .backEnabled = true,
                   .uploaderBlocked = true}
        << QStringList{"STEP\n5",
                       "エラーが発生しました",
                       "戻るボタンを押下しはじめからやり直してください。",
                       "このPCのセキュリティ設定（スマート アプリ "
                       "コントロール、ウイルス対策ソフト、"
                       "管理者による制限など）により、書き込みツールを実行できませんでした。設定を"
                       "確認するか、PCの管理者にお問い合わせください。",
                       texts::kUnplugBeforeBack,
                       "詳細表示"}
        << "Bn"
        << "111110" << 0.5;
    // The hints belong to the connection step and the fixed failure view.
    // The hint names the group that the serial devices belong to.
    QTest::newRow("2 connection, a user outside uucp")
        << Setting{.step = 2, .ratio = 0.3, .missingGroup = "uucp"}
        << QStringList{"STEP\n3",
                       "接続",
                       "1. Nemora01の本体のUSB端子にケーブルを接続してください。",
                       texts::kCableToDevice.description,
                       "2. 接続が完了したら「次へ」を押してください。",
                       "このユーザーにはシリアルポートを使用する権限がありません。端末で「sudo "
                       "usermod -aG uucp $USER」を実行し、一度ログアウトしてから再度ログインしてく"
                       "ださい。"}
        << "BN"
        << "111000" << 0.3;
    QTest::newRow("1 preparation, a user who may not use serial ports")
        << Setting{.step = 1, .ratio = 0.2, .missingGroup = "dialout"}
        << QStringList{"STEP\n2",
                       "準備",
                       "1. ツルを開いてNemora01の電源を入れてください。",
                       texts::kSwitchOn.description,
                       texts::kPrepareCable,
                       texts::kCableToPc.description,
                       texts::kPrepareDone}
        << "BN"
        << "110000" << 0.2;
    QTest::newRow("4 success, the port marked as not allowed and in use")
        << Setting{.step = 4,
                   .returnCode = 0,
                   .writeHeader = "job header",
                   .writeMessage = "job message",
                   .ratio = 1.0,
                   .nextEnabled = true,
                   .backEnabled = false,
                   .missingGroup = "dialout",
                   .portAccessDenied = true,
                   .portBusy = true}
        << QStringList{"STEP\n5", "job header", "job message", "詳細表示"} << "bN"
        << "111110" << 1.0;
    QTest::newRow("4 no port to write to")
        << Setting{.step = 4,
                   .writeHeader = "書き込み中",
                   .ratio = 0.5,
                   .nextEnabled = false,
                   .backEnabled = true,
                   .log = "未実行: ポート指定がNullのため",
                   .noPort = true}
        << QStringList{"STEP\n5",
                       "書き込み失敗",
                       "ファームウェアの書き込みに失敗しました。",
                       "• "
                       "Nemora01の電源がオンになっていることを確認してください。(ツルが開いている) "
                       "\n"
                       "• USBケーブルがしっかり接続されていることを確認してください。\n\n"
                       "上記の項目を確認したら「戻る」ボタンを押して再度ファームウェアを書き込んで"
                       "ください。",
                       texts::kUnplugBeforeBack,
                       "詳細表示"}
        << "Bn"
        << "111110" << 0.5;
    const QStringList done = {
        "STEP\n6", "完了", "ファームウェアのアップデートが完了しました！",
        "「終了」ボタンを押したあと本アプリケーションはゴミ箱に移動して削除してください。\n"
        "次回のアップデートの際は再度webサイトから最新のNemora01 Update "
        "Appをダウンロードしてください。"};
    QTest::newRow("5 done") << Setting{.step = 5, .ratio = 1.0} << done << "F"
                            << "111111" << 1.0;
    QTest::newRow("5 done, ratio above 1 draws a full ring")
        << Setting{.step = 5, .ratio = 1.35} << done << "F"
        << "111111" << 1.0;
  }

  void steps() {
    QFETCH(Setting, setting);
    QFETCH(QStringList, texts);
    QFETCH(QString, buttons);
    QFETCH(QString, activeSteps);
    QFETCH(double, ringValue);

    apply(setting);
    const auto nodes = visibleNodes(wizard());

    // Comparing the whole list catches a missing, an extra and a misplaced text alike. The nodes
    // start at the wizard, so the logo in the top bar is not among them.
    QCOMPARE(namesOf(withoutStepBar(nodes), {QAccessible::StaticText, QAccessible::Graphic}),
             texts);
    QCOMPARE(buttonsOf(nodes), buttons);

    // The step bar reads as text: each step's number and title, and whether
    // it is done, the current one or still to come.
    QStringList steps, expectedSteps;
    for (const auto& node : nodes) {
      auto* item = qobject_cast<StepBarItem*>(node.iface->object());
      if (!item) continue;
      QCOMPARE(node.role, QAccessible::StaticText);
      // An item that offered an action would be announced as something to press, though tapping
      // the bar does nothing.
      QVERIFY(!node.iface->actionInterface() ||
              node.iface->actionInterface()->actionNames().isEmpty());
      steps << node.name + u'/' + node.iface->text(QAccessible::Description);
      // The number of items handled so far is also the index of this one.
      const int i = expectedSteps.size();
      // The current step is tested first because its digit is 1 as well. At step 2 with "111000",
      // items 0 and 1 are done, item 2 is current and items 3 to 5 are still to come.
      const QString state = i == setting.step           ? texts::kStepCurrent
                            : activeSteps.at(i) == u'1' ? texts::kStepDone
                                                        : texts::kStepToCome;
      expectedSteps << QString::number(i + 1) + u' ' + texts::kStepTitles.at(i) + u'/' + state;
    }
    QCOMPARE(steps, expectedSteps);

    const auto ring =
        findNode(nodes, QAccessible::ProgressBar, QStringLiteral("Linear progress indicator"));
    QVERIFY(ring);
    auto* value = ring->iface->valueInterface();
    QVERIFY(value);
    // This is the value given to a screen reader, limited to the range of the ring; the check of
    // ratio() below looks at the number as it was set.
    QCOMPARE(value->currentValue().toDouble(), ringValue);
    QCOMPARE(value->maximumValue().toDouble(), 1.0);
    QCOMPARE(wizard()->currentPage()->header()->ring()->ratio(), setting.ratio);

    // Sizes: ring label 18, header 30 bold, body 24; from step 3 on the first
    // line of the body is bold.
    StepPage* page = wizard()->currentPage();
    QList<TextLabel*> body;
    for (auto* label : page->findChildren<TextLabel*>()) {
      // A page also keeps labels that the present state hides. Counting them would shift the index
      // used for the bold line.
      if (!label->isVisible()) continue;
      if (page->header()->isAncestorOf(label)) {
        // The ring sits inside the header, so its label has to be told apart from the header text:
        // 18 and plain against 30 and bold.
        const bool ring = page->header()->ring()->isAncestorOf(label);
        QCOMPARE(label->font().pixelSize(), ring ? 18 : 30);
        QCOMPARE(label->font().bold(), !ring);
      } else {
        body.append(label);
      }
    }
    // Keeps the loop below from passing on an empty list. Step 0 is excused because its
    // introduction is a ScaledDownText, not a body label.
    QVERIFY(!body.isEmpty() || setting.step == 0);
    // The waiting line stands above that first line.
    const int boldLine = setting.silentSeconds ? 1 : 0;
    // The index follows the order in which findChildren() returns the labels. With 7 silent
    // seconds, body[0] is the plain waiting line and body[1] is bold; before step 3 no line is
    // bold.
    for (int i = 0; i < body.size(); ++i) {
      QCOMPARE(body[i]->font().pixelSize(), 24);
      QCOMPARE(body[i]->font().bold(), i == boldLine && setting.step >= 3);
    }
  }

  void stepBarTapChangesNothing() {
    // Starts in the middle, so that one tap goes to an earlier step and the other to a later one.
    apply(Setting{.step = 2, .ratio = 0.3});
    QTest::mouseClick(wizard()->stepBar()->items().at(0), Qt::LeftButton);
    QTest::mouseClick(wizard()->stepBar()->items().at(5), Qt::LeftButton);
    // Lets queued events run, so that a delayed change of step would show before the comparison.
    QCoreApplication::processEvents();
    QCOMPARE(wizard()->controller().state().currentStep, Step::Connection);
    QCOMPARE(wizard()->currentPage(), wizard()->page(Step::Connection));
  }

  void buttonsRunTheActions() {
    apply(Setting{.step = 1, .ratio = 0.2});
    QTest::mouseClick(wizard()->nextButton(), Qt::LeftButton);
    QTRY_COMPARE(wizard()->currentPage(), wizard()->page(Step::Connection));
    // The action sets the progress along with the step: 0.2 at Preparation becomes 0.3 at
    // Connection.
    QCOMPARE(wizard()->controller().state().progressRatio, 0.3);
    // Back does not go one step back: from Connection it returns to the Introduction, and the ring
    // falls to 0.1.
    QTest::mouseClick(wizard()->backButton(), Qt::LeftButton);
    QTRY_COMPARE(wizard()->currentPage(), wizard()->page(Step::Introduction));
    QCOMPARE(wizard()->currentPage()->header()->ring()->ratio(), 0.1);
  }

  // A user who only checks the cable and goes back leaves the device's port
  // in the first list, and detection fails again; the failure says to unplug
  // first, and the way round with the cable out and in again succeeds.
  void retryAfterUnplugging() {
    // ttyS0 is there all the time; only the device's port comes and goes, so it is the one
    // difference that detection can find.
    const QString device = QStringLiteral("/dev/ttyUSB0");
    const QStringList without = {QStringLiteral("/dev/ttyS0")};
    // The device is plugged in before the first list is taken. Both lists then hold the same two
    // ports, and a difference of zero means not found.
    fake_.present = without + QStringList{device};
    // Waits for the page to change before the next click, because a click sent too early would
    // still belong to the old step.
    const auto clickNext = [this](Step expected) {
      QTest::mouseClick(wizard()->nextButton(), Qt::LeftButton);
      QTRY_COMPARE(wizard()->currentPage(), wizard()->page(expected));
    };
    // Reads the page anew at each call, since the texts change with the state.
    const auto shownTexts = [this] {
      return namesOf(withoutStepBar(visibleNodes(wizard())), {QAccessible::StaticText});
    };

    apply(Setting{.step = 1, .ratio = 0.2});
    clickNext(Step::Connection);
    clickNext(Step::Detection);
    QCOMPARE(wizard()->currentPage()->header()->headerText(), texts::kNotFoundHeader);
    QVERIFY(shownTexts().contains(texts::kUnplugBeforeBack));
    QVERIFY(!wizard()->nextButton()->isEnabled());

    QTest::mouseClick(wizard()->backButton(), Qt::LeftButton);
    QTRY_COMPARE(wizard()->currentPage(), wizard()->page(Step::Introduction));
    clickNext(Step::Preparation);
    // The port has to be gone before the press that leaves Preparation, because that press takes
    // the first list. It comes back before the press that leaves Connection, which takes the
    // second.
    fake_.present = without;
    clickNext(Step::Connection);
    fake_.present = without + QStringList{device};
    clickNext(Step::Detection);
    QCOMPARE(wizard()->currentPage()->header()->headerText(), texts::kFoundHeader);
    // The first list is now ttyS0 alone and the second adds ttyUSB0, so the single new port
    // becomes the device port.
    QCOMPARE(wizard()->controller().state().devicePort, device);
    QVERIFY(!shownTexts().contains(texts::kUnplugBeforeBack));
    QVERIFY(wizard()->nextButton()->isEnabled());
    // Ends the faked port list, so later tests do not inherit it.
    fake_.present.reset();
  }

  void disabledButtonsDoNothing() {
    // The state during writing, where both buttons are visible but off.
    apply(Setting{
        .step = 4, .writeHeader = "書き込み中", .nextEnabled = false, .backEnabled = false});
    QTest::mouseClick(wizard()->nextButton(), Qt::LeftButton);
    QTest::mouseClick(wizard()->backButton(), Qt::LeftButton);
    // Gives a wrongly accepted click time to take effect before the step is read.
    QCoreApplication::processEvents();
    QCOMPARE(wizard()->controller().state().currentStep, Step::Writing);
  }

  // The narrow width forces the text to shrink, and 4000 leaves more room than it needs, which
  // must not enlarge it.
  void introductionNeverWrapsAndOnlyShrinks_data() {
    QTest::addColumn<int>("width");
    QTest::newRow("narrow") << 300;
    QTest::newRow("window width") << 850;
    QTest::newRow("wider than the text") << 4000;
  }

  void introductionNeverWrapsAndOnlyShrinks() {
    QFETCH(int, width);
    // Built on its own, outside the window, so that its width can be chosen freely.
    ScaledDownText text(texts::kIntroduction + QStringLiteral("Nemora01_V1100.enc"),
                        textFont(kIntroductionTextSize));
    // The size at full scale. It decides which of the two branches below applies to the given
    // width.
    const QSizeF natural = text.naturalSize();
    QCOMPARE(text.font().pixelSize(), 49);
    text.resize(width, text.heightForWidth(width));
    if (natural.width() <= width) {
      // With room to spare the scale stays at 1.0 and the height is that of the unscaled text,
      // rounded up to whole pixels.
      QCOMPARE(text.scale(), 1.0);
      QCOMPARE(text.height(), qCeil(natural.height()));
    } else {
      // The widest line just fits; the block keeps its proportions.
      QCOMPARE(qRound(natural.width() * text.scale()), width);
      // Height shrinks by the same factor as width: a natural width of 1200 in a width of 300
      // would give a scale of 0.25 and a quarter of the height.
      QCOMPARE(text.height(), qCeil(natural.height() * text.scale()));
    }
    // Four lines at the size of the font: broken only at the text's own breaks.
    QCOMPARE(qRound(natural.height() / QFontMetricsF(text.font()).lineSpacing()), 4);
  }

  // The height is fixed per picture; the width depends on the page and is worked out in the test.
  void pictures_data() {
    QTest::addColumn<int>("step");
    QTest::addColumn<QString>("key");
    QTest::addColumn<int>("height");
    QTest::newRow("overview") << 0 << texts::kOverview.key << 200;
    QTest::newRow("switch on") << 1 << texts::kSwitchOn.key << 150;
    QTest::newRow("cable to the PC") << 1 << texts::kCableToPc.key << 150;
    QTest::newRow("cable to the device") << 2 << texts::kCableToDevice.key << 300;
  }

  void pictures() {
    QFETCH(int, step);
    QFETCH(QString, key);
    QFETCH(int, height);
    apply(Setting{.step = step});
    AssetImage* image = nullptr;
    // The preparation page holds two pictures, so the right one is picked by its key.
    for (auto* candidate : wizard()->page(stepAt(step))->findChildren<AssetImage*>()) {
      if (candidate->key() == key) image = candidate;
    }
    QVERIFY(image);
    // The picture may still be loading when the page appears, and its drawn rectangle is checked
    // further down.
    QTRY_VERIFY(image->isLoaded());
    QCOMPARE(image->height(), height);
    const int room = image->parentWidget()->contentsRect().width();
    // The picture is as wide as its parent's content area but never above 900: 700 of room gives
    // 700, 1000 gives 900.
    QCOMPARE(image->width(), std::min(900, room));
    // Fitted: inside the white area, touching two opposite sides.
    const QRectF drawn = image->imageRect();
    // Half a pixel of slack on each side absorbs rounding when the picture is scaled.
    QVERIFY(QRectF(image->rect()).adjusted(-0.5, -0.5, 0.5, 0.5).contains(drawn));
    // At least one dimension must fill the widget to within a pixel; otherwise a picture drawn too
    // small would pass the check above.
    QVERIFY(qAbs(drawn.width() - image->width()) < 1 || qAbs(drawn.height() - height) < 1);
  }

  void logoInTheTopBar() {
    AssetImage* logo = app_->logo();
    QCOMPARE(logo->key(), QStringLiteral("assets/images/Nemora_logo.png"));
    QTRY_VERIFY(logo->isLoaded());
    QCOMPARE(logo->width(), 150);
    QVERIFY(app_->topBar()->geometry().bottom() < wizard()->geometry().top());
    // Read from the whole window, because the logo lies outside the wizard.
    const auto nodes = visibleNodes(app_.get());
    QVERIFY(findNode(nodes, QAccessible::Graphic, texts::kLogo.description));
  }

  void theme() {
    QCOMPARE(app_->windowTitle(), QStringLiteral("Nemora01 Update App ver.1.0.0"));
    QCOMPARE(app_->palette().color(QPalette::Highlight), QColor(0x37, 0x7A, 0x8A));
    QCOMPARE(app_->palette().color(QPalette::Window), QColor(Qt::white));
    // Nothing else of the default palette changes.
    const QPalette standard = QApplication::palette();
    // The window should override Highlight and Window only, so these roles must equal those of the
    // application's palette.
    for (auto role : {QPalette::WindowText, QPalette::Base, QPalette::Text, QPalette::Button,
                      QPalette::ButtonText, QPalette::HighlightedText}) {
      QCOMPARE(app_->palette().color(role), standard.color(role));
    }
    QCOMPARE(wizard()->nextButton()->kind(), WizardButton::Kind::Filled);
    QCOMPARE(wizard()->backButton()->kind(), WizardButton::Kind::Outlined);
    QCOMPARE(wizard()->finishButton()->kind(), WizardButton::Kind::Filled);
  }

  // What the user sees: the filled buttons are teal with a white label, Back
  // is white with a teal border and label, and the active steps are teal.
  void drawnColours() {
    // At step 2 both buttons are visible and enabled, and the step bar has three active and three
    // inactive items to compare.
    apply(Setting{.step = 2, .ratio = 0.3});
    const QColor teal(0x37, 0x7A, 0x8A);
    const QColor white(Qt::white);
    // Focus and hover can change how a button is drawn, so both are taken away before the pictures
    // are grabbed.
    for (WizardButton* button : {wizard()->nextButton(), wizard()->backButton()}) {
      button->clearFocus();
    }
    QTest::mouseMove(app_.get(), QPoint(1, 1));

    // Beside the label, inside the rounded left end.
    const QImage next = wizard()->nextButton()->grab().toImage();
    QVERIFY(near(next.pixelColor(8, next.height() / 2), teal));
    // The fill is teal, so white pixels must come from the label.
    QVERIFY(countNear(next, white) > 0);

    const QImage back = wizard()->backButton()->grab().toImage();
    QVERIFY(near(back.pixelColor(10, back.height() / 2), white));
    QVERIFY(near(back.pixelColor(back.width() / 2, 1), teal));  // the border
    // The top and bottom of a border one pixel thick give about two widths of teal, so a larger
    // count needs more than those two lines.
    QVERIFY(countNear(back, teal) > back.width() * 2);          // border and label

    const auto& items = wizard()->stepBar()->items();
    for (int i = 0; i < items.size(); ++i) {
      const QImage item = items[i]->grab().toImage();
      // Inside the numbered circle, beside its number.
      const QColor circle = item.pixelColor(4, item.height() / 2);
      // Compares in both directions: items 0 to 2 must be teal, and a teal item 3 fails just as a
      // pale item 1 does.
      QVERIFY2(near(circle, teal) == (i <= 2),
               qPrintable(QStringLiteral("step %1: %2").arg(i).arg(circle.name())));
    }
  }

  void japaneseTextUsesTheOneFamily() {
    apply(Setting{.step = 1});
    for (auto* label : wizard()->currentPage()->findChildren<QLabel*>()) {
      // QFontInfo tells the family that is really used, while the label's own font only tells the
      // one asked for.
      QCOMPARE(QFontInfo(label->font()).family(), QStringLiteral("IPAexGothic"));
      for (QChar c : label->text()) {
        // Line breaks and spaces need no glyph, so they are not looked up.
        if (c.isSpace()) continue;
        QVERIFY2(QFontMetrics(label->font()).inFont(c), qPrintable(QString(c)));
      }
    }
  }

  void detailsSwitchAndLogAreAccessible() {
    const QString log = QStringLiteral("avrdude: Version 7.1\nWriting | ####\n");
    // apply() does not touch showDetails; the switch has to be off at this point, which is checked
    // below.
    apply(Setting{.step = 4,
                  .writeHeader = "書き込み中",
                  .nextEnabled = false,
                  .backEnabled = false,
                  .log = log});
    auto nodes = visibleNodes(wizard());
    auto toggle = findNode(nodes, QAccessible::CheckBox, QStringLiteral("詳細表示"));
    QVERIFY(toggle);
    QVERIFY(toggle->state.checkable);
    QVERIFY(!toggle->state.checked);
    // While the details are off, the log must not be reachable for a screen reader either.
    QVERIFY(!findNode(nodes, QAccessible::EditableText, QString()));

    // Toggles through the accessibility interface, the way a screen reader does, instead of a
    // mouse click.
    toggle->iface->actionInterface()->doAction(QAccessibleActionInterface::toggleAction());
    QTRY_VERIFY(wizard()->controller().state().showDetails);
    QTRY_VERIFY(wizard()->logBox()->view()->isVisible());
    // The earlier nodes describe the window before the toggle, so both the list and the switch
    // have to be looked up again.
    nodes = visibleNodes(wizard());
    toggle = findNode(nodes, QAccessible::CheckBox, QStringLiteral("詳細表示"));
    QVERIFY(toggle->state.checked);
    QStringList logValues;
    for (const auto& node : nodes) {
      if (node.role == QAccessible::EditableText) logValues.append(node.value);
    }
    // Exactly one editable text may appear, and its value is the full log including the last line
    // break.
    QCOMPARE(logValues, QStringList{log});

    // Switches the details off again, because the window is shared and neither init() nor apply()
    // resets them.
    toggle->iface->actionInterface()->doAction(QAccessibleActionInterface::toggleAction());
    QTRY_VERIFY(!wizard()->controller().state().showDetails);
  }
};

// Supplies main() with an application object. The moc file is included below because the Q_OBJECT
// class is defined in this source file.
QTEST_MAIN(WizardStepsTest)
#include "tst_wizard_steps.moc"
