#include "support_log.h"

#include <QStringList>
#include <QSysInfo>

#include "iso_time.h"
#include "wizard_texts.h"
#include "write_step_texts.h"

namespace nemora {

namespace {

QString verificationWords(Verification verification) {
  switch (verification) {
    case Verification::Passed:
      return texts::kVerifiedOutcome;
    case Verification::Mismatch:
      return texts::kMismatchOutcome;
    case Verification::Failed:
      return texts::kVerifyFailedOutcome;
    case Verification::NotRun:
      break;
  }
  return texts::kNotVerifiedOutcome;
}

// The header and the message as one line, then, once the write has ended,
// what became of its read-back: the screen's words alone do not say whether
// the flash was compared. A message of two lines (a refused working folder)
// stays readable on one.
QString outcomeLine(const WizardState& state) {
  const WriteStepTexts shown = writeStepTexts(state);
  QStringList parts{shown.header};
  if (!shown.message.isEmpty()) parts << shown.message;
  if (state.verification) parts << verificationWords(*state.verification);
  return parts.join(QStringLiteral(" / ")).replace(u'\n', u' ');
}

}  // namespace

QString supportLogHeader(const WizardState& state, const QDateTime& now) {
  // Only an absent return code prints this; a code of 0 is present and prints as 0.
  const QString none = QStringLiteral("(none)");
  const QList<std::pair<QString, QString>> lines{
      {QStringLiteral("Product"), texts::kProductName},
      {QStringLiteral("Version"), texts::kVersion},
      {QStringLiteral("OS"),
       QStringLiteral("%1 (%2 %3)")
           .arg(QSysInfo::prettyProductName(), QSysInfo::kernelType(), QSysInfo::kernelVersion())},
      {QStringLiteral("Time"), isoTimeWithOffset(now)},
      {QStringLiteral("Port"), state.devicePort.value_or(QStringLiteral("(none found)"))},
      {QStringLiteral("Outcome"), outcomeLine(state)},
      {QStringLiteral("Return code"),
       state.uploadReturnCode ? QString::number(*state.uploadReturnCode) : none},
  };
  QString header;
  for (const auto& [key, value] : lines) header += key + QStringLiteral(": ") + value + u'\n';
  return header;
}

QString supportLog(const WizardState& state, const QDateTime& now) {
  // The header's last line already ends in a line break, so this one makes the empty line.
  return supportLogHeader(state, now) + u'\n' + state.uploadLog;
}

}  // namespace nemora
