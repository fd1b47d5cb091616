/*
 * Rewrites mixed line breaks as one chosen kind in a single pass.
 */
#include "line_endings.h"

namespace nemora {

QString systemLineEnding() {
#ifdef Q_OS_WIN
  return QStringLiteral("\r\n");
#else
  return QStringLiteral("\n");
#endif
}

QString withLineEndings(QStringView text, QStringView lineEnding) {
  QString result;
  result.reserve(text.size() + text.size() / 16);
  for (qsizetype i = 0; i < text.size(); ++i) {
    const QChar c = text[i];
    if (c == u'\r') {
      // Skips the second half of a pair, so "\r\n" yields one ending; the bound covers a final
      // "\r".
      if (i + 1 < text.size() && text[i + 1] == u'\n') ++i;
      result += lineEnding;
    } else if (c == u'\n') {
      result += lineEnding;
    } else {
      result += c;
    }
  }
  return result;
}

}  // namespace nemora
