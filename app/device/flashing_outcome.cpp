/*
 * Turns a finished upload into an outcome, and the outcome into the write step's texts and
 * buttons. classifyUpload looks at the return code first and at the log only when that code is
 * "0". uploaderFinished then hands the result to applyOutcome inside one setState, after setting
 * the success texts.
 */
#include "flashing_outcome.h"

namespace nemora {

FlashingOutcome classifyUpload(const QString& returnCode, const QString& log) {
  // Compared as text: a killed or crashed uploader arrives as "-1" and ends here, whatever its log
  // says.
  if (returnCode != QStringLiteral("0")) return FlashingOutcome::Failed;
  if (log.contains(QStringLiteral("Device not configured"))) {
    return FlashingOutcome::ConnectionLost;
  }
  if (log.contains(QStringLiteral("protocol expects sync byte 0x14 but got 0x6d"))) {
    return FlashingOutcome::OldUploader;
  }
  if (log.contains(QStringLiteral("programmer is not responding"))) {
    return FlashingOutcome::NotResponding;
  }
  // The broad word comes last: a log holding both "Device not configured" and "error" has already
  // returned ConnectionLost.
  if (!log.contains(QStringLiteral("error"))) return FlashingOutcome::Succeeded;
  return FlashingOutcome::ErrorInLog;
}

void applyOutcome(FlashingOutcome outcome, WizardState& state) {
  const QString failureHeader = QStringLiteral("ファームウェアの書き込みに失敗しました");
  const auto fail = [&](const QString& message) {
    state.writeHeaderText = failureHeader;
    state.writeMessage = message;
    state.backEnabled = true;
  };
  switch (outcome) {
    case FlashingOutcome::Failed:
      state.backEnabled = true;
      break;
    case FlashingOutcome::ConnectionLost:
      fail(QStringLiteral(
          "デバイスとのUSB接続が失われました。戻るボタンを押下しはじめからやり直してください。"));
      break;
    case FlashingOutcome::OldUploader:
      fail(QStringLiteral(
          "古いavrdudeのバージョンです。戻るボタンを押下しはじめからやり直してください。"));
      break;
    case FlashingOutcome::NotResponding:
      fail(QStringLiteral(
          "デバイスが応答しません。戻るボタンを押下しはじめからやり直してください。"));
      break;
    case FlashingOutcome::Succeeded:
      state.nextEnabled = true;
      break;
    case FlashingOutcome::ErrorInLog:
      // The uploader exits with 0 after a write that failed part-way; only
      // the log tells, so the user must not be shown success or left stuck.
      fail(QStringLiteral(
          "書き込み中にエラーが発生しました。戻るボタンを押下しはじめからやり直してください。"));
      break;
  }
}

}  // namespace nemora
