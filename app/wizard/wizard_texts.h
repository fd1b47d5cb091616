// Every text that the user sees or hears, in one place, so that they can be
// compared with the product's fixed wording at a glance.
#pragma once

#include <QString>
#include <QStringList>

namespace nemora::texts {

inline const QStringList kStepTitles = {
    QStringLiteral("はじめに"), QStringLiteral("準備"),     QStringLiteral("接続"),
    QStringLiteral("検出"),     QStringLiteral("書き込み"), QStringLiteral("終了"),
};

inline const QString kIntroduction = QStringLiteral(
    "Nemora01 "
    "FirmwareUpdaterはNemora01のファームウェアをアップデートするためのアプリケーションです。\n"
    "Nemora01とPCをUSBケーブルで接続し、Nemora01のファームウェアを最新のバージョンにアップデートで"
    "きます。\n"
    "手順に従って進めてください。\n"
    "DEBUG: ファームウェアファイル名: ");

inline const QString kPrepareSwitchOn =
    QStringLiteral("1. ツルを開いてNemora01の電源を入れてください。");
inline const QString kPrepareCable = QStringLiteral(
    "2. PCにUSBケーブルを接続してください。\n"
    "（Nemora01にはまだUSBケーブルを接続しないでください）");
inline const QString kPrepareDone = QStringLiteral("3. 準備が完了したら「次へ」を押してください。");

inline const QString kConnectCable =
    QStringLiteral("1. Nemora01の本体のUSB端子にケーブルを接続してください。");
inline const QString kConnectDone = QStringLiteral("2. 接続が完了したら「次へ」を押してください。");

inline const QString kFoundHeader = QStringLiteral("検出成功");
inline const QString kFoundMessage = QStringLiteral("Nemora01を検出できました。");
inline const QString kFoundText = QStringLiteral(
    "アップデートを開始します。「次へ」を押してください。\n"
    "通常、10秒程度で終了します。");
inline const QString kNotFoundHeader = QStringLiteral("検出失敗");
inline const QString kNotFoundMessage = QStringLiteral("Nemora01を検出できませんでした。");
inline const QString kNotFoundText = QStringLiteral(
    "• Nemora01の電源がオンになっていることを確認してください。(ツルが開いている) \n"
    "• USBケーブルがしっかり接続されていることを確認してください。\n"
    "\n"
    "上記の項目を確認したら「戻る」ボタンを押して再度デバイスを検出してください。");

inline const QString kWriteFailedHeader = QStringLiteral("書き込み失敗");
inline const QString kWriteFailedMessage =
    QStringLiteral("ファームウェアの書き込みに失敗しました。");
inline const QString kWriteFailedText = QStringLiteral(
    "• Nemora01の電源がオンになっていることを確認してください。(ツルが開いている) \n"
    "• USBケーブルがしっかり接続されていることを確認してください。\n"
    "\n"
    "上記の項目を確認したら「戻る」ボタンを押して再度ファームウェアを書き込んでください。");
inline const QString kDetails = QStringLiteral("詳細表示");

// Linux only: the user may not use serial ports, and must join the group
// that they belong to (dialout on Debian). Shown at the connection step,
// before the device is plugged in, and under the fixed failure text when the
// uploader could not open the port for that reason.
inline QString serialPortAccessHint(const QString& group) {
  return QStringLiteral(
             "このユーザーにはシリアルポートを使用する権限がありません。端末で「sudo usermod -aG "
             "%1 $USER」を実行し、一度ログアウトしてから再度ログインしてください。")
      .arg(group);
}
// Under the fixed failure text when the uploader could not open the port
// because another program (a serial monitor, a second tool) had it open.
inline const QString kSerialPortBusyHint = QStringLiteral(
    "ポートが別のアプリで使用中です。そのアプリを終了してから、もう一度お試しください。");

// Windows only, under the detection step's not-found text, when no new port
// appeared: a USB device arrived between the two port lists and no driver
// runs it, or none arrived at all (a cable that only charges).
inline const QString kNoSerialDriverHint = QStringLiteral(
    "Nemora01はPCにつながっていますが、シリアルポートとして認識されていません。USBシリアルドライバ"
    "ー"
    "が入っていない可能性があります。デバイスマネージャーの「ほかのデバイス」に表示される機器のドラ"
    "イ"
    "バーを入れてから、もう一度お試しください。");
inline const QString kNoUsbDeviceHint = QStringLiteral(
    "ケーブルを差してもUSB機器が見つかりませんでした。充電専用のケーブルでは通信できません。データ"
    "通"
    "信に対応したケーブルをお使いください。");
// Under the write step's error texts when no uploader could be started and
// the system said that its security settings refused it.
inline const QString kUploaderBlockedHint = QStringLiteral(
    "このPCのセキュリティ設定（スマート アプリ コントロール、ウイルス対策ソフト、管理者による制限な"
    "ど）により、書き込みツールを実行できませんでした。設定を確認するか、PCの管理者にお問い合わせく"
    "だ"
    "さい。");
// Under the fixed failure text when the serial driver refused the port's
// settings.
inline const QString kPortSettingsRefusedHint = QStringLiteral(
    "USBシリアルドライバーがポートの設定を受け付けませんでした。ドライバーを更新するか、以前のバー"
    "ジ"
    "ョンに戻してから、もう一度お試しください。");

// Under every failure view that offers Back: the device's port must leave
// the list before the preparation step takes it again, or detection finds
// no new port.
inline const QString kUnplugBeforeBack = QStringLiteral(
    "Nemora01からUSBケーブルを抜いてから「戻る」を押してください。ケーブルは「接続」の画面で差し"
    "直します。");

inline const QString kDoneHeader = QStringLiteral("完了");
inline const QString kDoneMessage = QStringLiteral("ファームウェアのアップデートが完了しました！");
inline const QString kDoneText = QStringLiteral(
    "「終了」ボタンを押したあと本アプリケーションはゴミ箱に移動して削除してください。\n"
    "次回のアップデートの際は再度webサイトから最新のNemora01 Update "
    "Appをダウンロードしてください。");

// The write step while the uploader runs and after it has ended.
inline const QString kWriting = QStringLiteral("書き込み中");
inline const QString kWritingMarks = QStringLiteral("ファームウェアを書き込んでいます");
// While the flash is read back and compared with the firmware after the write.
inline const QString kVerifyingMarks = QStringLiteral("書き込んだ内容を確認しています");
// Under the header while the uploader has printed nothing for a while;
// seconds counts the silence.
inline QString waitingForDevice(int seconds) {
  return QStringLiteral("Nemora01の応答を待っています…（%1秒）").arg(seconds);
}
inline const QString kWriteDone = QStringLiteral("書き込み完了");
inline const QString kWriteDoneMessage =
    QStringLiteral("ファームウェアの書き込みが正しく終了しました。");
inline const QString kWriteFailureHeader = QStringLiteral("ファームウェアの書き込みに失敗しました");
inline const QString kConnectionLostMessage = QStringLiteral(
    "デバイスとのUSB接続が失われました。戻るボタンを押下しはじめからやり直してください。");
inline const QString kOldUploaderMessage =
    QStringLiteral("古いavrdudeのバージョンです。戻るボタンを押下しはじめからやり直してください。");
inline const QString kNotRespondingMessage =
    QStringLiteral("デバイスが応答しません。戻るボタンを押下しはじめからやり直してください。");
// The uploader exits with 0 after a write that failed part-way; only its log
// tells.
inline const QString kErrorInLogMessage = QStringLiteral(
    "書き込み中にエラーが発生しました。戻るボタンを押下しはじめからやり直してください。");
// The read-back found other bytes in the device than in the firmware.
inline const QString kVerifyMismatchMessage = QStringLiteral(
    "書き込んだ内容が一致しませんでした。戻るボタンを押下しはじめからやり直してください。");
inline const QString kErrorHeader = QStringLiteral("エラーが発生しました");
// No uploader could be started.
inline const QString kNoUploaderMessage =
    QStringLiteral("戻るボタンを押下しはじめからやり直してください。");
// The job ended with an error. The two "press Back" texts differ in wording
// on purpose: each is the one its case has always shown.
inline const QString kJobFailedMessage =
    QStringLiteral("戻るを押下しはじめからやり直してください。");
// Added as a line under that message when the working folder exists but is
// refused: a retry cannot help until the user has removed it. reason is one
// of the five below.
inline QString workingFolderRefused(const QString& path, const QString& reason) {
  return QStringLiteral(
             "作業フォルダ「%1」を使用できません（%2）。このフォルダを削除してからやり直してくださ"
             "い。")
      .arg(path, reason);
}
inline const QString kRefusedSymbolicLink = QStringLiteral("シンボリックリンクです");
inline const QString kRefusedNotAFolder = QStringLiteral("フォルダではありません");
inline const QString kRefusedOtherOwner = QStringLiteral("他のユーザーが所有しています");
inline const QString kRefusedWritableByOthers = QStringLiteral("他のユーザーも書き込めます");
// Windows: the folder's drive keeps no access rights (FAT, exFAT).
inline const QString kRefusedNoAccessRights = QStringLiteral("アクセス権のないドライブにあります");
// The log of a write that had no port to write to.
inline const QString kNoPortLog = QStringLiteral("未実行: ポート指定がNullのため");
// Appended to the log when a silent uploader is stopped.
inline const QString kUploaderSilentLog =
    QStringLiteral("\n書き込みツールが30秒間応答しなかったため停止しました。");
// Appended to the log when the uploader is stopped because it had not begun
// writing 20 seconds after its start.
inline const QString kDeviceNeverAnsweredLog =
    QStringLiteral("\nNemora01が20秒以内に応答しなかったため書き込みツールを停止しました。");
// Appended to the log when the uploader is stopped because the device's
// port is no longer listed.
inline QString portGoneLog(const QString& port) {
  return QStringLiteral(
             "\nNemora01のポート（%1）が見つからなくなったため書き込みツールを停止しました。")
      .arg(port);
}
inline const QString kReturnCodeLine = QStringLiteral("\nReturn Code:");
// A line of the log for each start of the uploader that failed, with the
// system's reason, and one that names the copy that ran instead.
inline QString uploaderStartFailedLog(const QString& program, const QString& reason) {
  return QStringLiteral("書き込みツール（%1）を起動できませんでした: %2\n").arg(program, reason);
}
inline QString uploaderStartedInsteadLog(const QString& program) {
  return QStringLiteral("書き込みツール（%1）で書き込みます。\n").arg(program);
}

// The log for support: how the read-back after the write ended, after the
// write step's header and message on its Outcome line. In English, as the
// rest of those lines, for whoever reads them at a support desk.
inline const QString kVerifiedOutcome = QStringLiteral("verified: the flash matches the firmware");
inline const QString kMismatchOutcome =
    QStringLiteral("verification failed: the flash differs from the firmware");
inline const QString kVerifyFailedOutcome =
    QStringLiteral("verification failed: the flash could not be read back");
inline const QString kNotVerifiedOutcome =
    QStringLiteral("not verified: the write did not succeed");

// The unsupported-version dialog.
inline const QString kUnsupportedVersionTitle =
    QStringLiteral("非対応のファームウェアバージョンです。");
inline const QString kUnsupportedVersionContent = QStringLiteral("アプリケーションを終了します。");
inline const QString kOk = QStringLiteral("OK");

// The notice of a second copy of the updater, which then ends.
inline const QString kAlreadyRunningTitle =
    QStringLiteral("Nemora01 Update Appはすでに起動しています。");
inline const QString kAlreadyRunningContent =
    QStringLiteral("起動中のウィンドウで操作を続けてください。");

// Windows shows it beside the window when the user signs out, restarts or
// shuts down the PC during a write.
inline const QString kSessionEndDuringWrite =
    QStringLiteral("ファームウェアを書き込んでいます。終わるまでPCを再起動しないでください。");

// The question when the window is closed during a write.
inline const QString kCloseDuringWriteTitle = QStringLiteral("ファームウェアを書き込み中です。");
inline const QString kCloseDuringWriteContent = QStringLiteral(
    "今終了すると書き込みが中断され、Nemora01が正常に動作するファームウェアのない状態になる"
    "おそれがあります。");
inline const QString kKeepWriting = QStringLiteral("書き込みを続ける");
inline const QString kQuit = QStringLiteral("終了する");

// The log box's menu, and the file that it saves the log into.
inline const QString kCopyLog = QStringLiteral("すべてコピー");
inline const QString kSaveLog = QStringLiteral("ファイルに保存…");
inline const QString kSaveLogTitle = QStringLiteral("ログを保存");
inline const QString kSaveLogFilter = QStringLiteral("テキストファイル (*.txt)");
inline const QString kSaveLogFailed = QStringLiteral("ログを保存できませんでした。");
// Windows only: after the system's reason, when the save lacked access and
// Windows Security's Controlled Folder Access is on.
inline const QString kControlledFolderAccessHint = QStringLiteral(
    "Windows セキュリティの「コントロールされたフォルダー "
    "アクセス」が保存を止めた可能性があります。"
    "別のフォルダーを選ぶか、このアプリを許可してください。");
// The default name of a saved log; the placeholder is the date and time.
inline const QString kSavedLogName = QStringLiteral("nemora01-update-log-%1.txt");

// The step bar's steps for assistive technology: what each one is to the
// user now.
inline const QString kStepCurrent = QStringLiteral("現在の手順");
inline const QString kStepDone = QStringLiteral("完了した手順");
inline const QString kStepToCome = QStringLiteral("これからの手順");

// The progress ring: its label above the step number, and its name for
// assistive technology.
inline const QString kRingLabel = QStringLiteral("STEP\n");
inline const QString kRingAccessibleName = QStringLiteral("Linear progress indicator");

inline const QString kNext = QStringLiteral("次へ");
inline const QString kBack = QStringLiteral("戻る");
inline const QString kFinish = QStringLiteral("終了");

// The product's name, and the version that the build gives it (the CMake
// project's version).
inline const QString kProductName = QStringLiteral("Nemora01 Update App");
inline const QString kVersion = QStringLiteral(NEMORA_VERSION);
inline const QString kAppTitle = kProductName + QStringLiteral(" ver.") + kVersion;

// Pictures: asset key and what the picture shows, for assistive technology.
struct Picture {
  QString key;
  QString description;
};
inline const Picture kLogo = {QStringLiteral("assets/images/Nemora_logo.png"),
                              QStringLiteral("Nemoraのロゴ")};
inline const Picture kOverview = {QStringLiteral("assets/images/STEP1.png"),
                                  QStringLiteral("Nemora01、USBケーブル、PCの図")};
inline const Picture kSwitchOn = {QStringLiteral("assets/images/STEP2-1.png"),
                                  QStringLiteral("ツルを開いてNemora01の電源を入れる図")};
inline const Picture kCableToPc = {QStringLiteral("assets/images/STEP2-2.png"),
                                   QStringLiteral("USBケーブルをPCにだけ接続する図")};
inline const Picture kCableToDevice = {QStringLiteral("assets/images/STEP3.png"),
                                       QStringLiteral("USBケーブルをNemora01に接続する図")};

}  // namespace nemora::texts
