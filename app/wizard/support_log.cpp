#include "support_log.h"

#include <QStringList>
#include <QSysInfo>

#include "wizard_texts.h"
#include "write_step_texts.h"

namespace nemora {

namespace {

// ISO 8601 with the offset always written as +hh:mm, also for UTC, so that
// the reader sees at once which clock the time is on.
QString isoTimeWithOffset(const QDateTime& now) {
  const int offset = now.offsetFromUtc();
  const int minutes = qAbs(offset) / 60;
  return now.toOffsetFromUtc(offset).toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss")) +
         (offset < 0 ? u'-' : u'+') +
         QStringLiteral("%1:%2")
             .arg(minutes / 60, 2, 10, QLatin1Char('0'))
             .arg(minutes % 60, 2, 10, QLatin1Char('0'));
}

// The header and the message as one line; a message of two lines (a refused
// working folder) stays readable on one.
QString outcomeLine(const WizardState& state) {
  const WriteStepTexts shown = writeStepTexts(state);
  QStringList parts{shown.header};
  if (!shown.message.isEmpty()) parts << shown.message;
  return parts.join(QStringLiteral(" / ")).replace(u'\n', u' ');
}

}  // namespace

QString supportLogHeader(const WizardState& state, const QDateTime& now) {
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
  return supportLogHeader(state, now) + u'\n' + state.uploadLog;
}

}  // namespace nemora
