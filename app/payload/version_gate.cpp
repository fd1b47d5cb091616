#include "version_gate.h"

#include <QRegularExpression>

#include "diagnostics.h"

namespace nemora {

bool isFirmwareVersionSupported(const QString& fileName) {
  // Three or four digits between two non-digits; the digits are captured so
  // that a delimiter outside the Basic Multilingual Plane stays whole.
  static const QRegularExpression candidate(QStringLiteral("[^\\d](\\d{3,4})[^\\d]"));
  static const QRegularExpression accepted(QStringLiteral("^\\d\\.\\d\\.\\d{1,2}$"));

  QString digits;
  for (auto matches = candidate.globalMatch(fileName); matches.hasNext();) {
    digits = matches.next().captured(1);
  }
  if (digits.isEmpty()) return false;

  const QString dotted =
      digits.left(1) + QLatin1Char('.') + digits.mid(1, 1) + QLatin1Char('.') + digits.mid(2);
  debugLine(QStringLiteral("Firmware version string ") + dotted);
  // Three or four digits always give an accepted text; the check stays so
  // that the two patterns keep their meaning if either changes.
  return accepted.match(dotted).hasMatch();
}

}  // namespace nemora
