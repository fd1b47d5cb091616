#include "version_gate.h"

#include <QRegularExpression>

#include "diagnostics.h"

namespace nemora {

std::optional<QString> firmwareVersion(const QString& fileName) {
  // Three or four digits between two non-digits; the digits are captured so
  // that a delimiter outside the Basic Multilingual Plane stays whole.
  static const QRegularExpression candidate(QStringLiteral("[^\\d](\\d{3,4})[^\\d]"));

  QString digits;
  for (auto matches = candidate.globalMatch(fileName); matches.hasNext();) {
    digits = matches.next().captured(1);
  }
  if (digits.isEmpty()) return std::nullopt;
  return digits.left(1) + QLatin1Char('.') + digits.mid(1, 1) + QLatin1Char('.') + digits.mid(2);
}

bool isFirmwareVersionSupported(const QString& fileName) {
  static const QRegularExpression accepted(QStringLiteral("^\\d\\.\\d\\.\\d{1,2}$"));

  const std::optional<QString> dotted = firmwareVersion(fileName);
  if (!dotted) return false;
  debugLine(QStringLiteral("Firmware version string ") + *dotted);
  // Three or four digits always give an accepted text; the check stays so
  // that the two patterns keep their meaning if either changes.
  return accepted.match(*dotted).hasMatch();
}

}  // namespace nemora
