#include "port_open_failure.h"

#include <QRegularExpression>

namespace nemora {

// avrdude 7.1 says "avrdude ser_open() OS error: cannot open port PORT: TEXT"
// on POSIX and "avrdude ser_open() error: cannot open port PORT: TEXT" on
// Windows; older versions "avrdude: ser_open(): can't open device "PORT":
// TEXT". The line begins with the program's name, which is always avrdude:
// that is the name the uploader is staged under, and avrdude drops ".exe".
// Windows' texts end with CR LF of their own, hence the trailing space.
bool logShowsPortOpenFailure(const QString& log, const QStringList& systemTexts) {
  if (systemTexts.isEmpty()) return false;
  QStringList alternatives;
  for (const QString& text : systemTexts) alternatives << QRegularExpression::escape(text);
  const QRegularExpression line(
      QStringLiteral("^avrdude:? ser_open\\(\\)"
                     "(?:(?: OS)? error: cannot open port |: can't open device )"
                     ".*: (?:%1)\\s*$")
          .arg(alternatives.join(u'|')),
      QRegularExpression::MultilineOption);
  return line.match(log).hasMatch();
}

// avrdude 7.1 says "avrdude ser_open() error: cannot set com-state for PORT",
// older versions "avrdude: ser_open(): can't set com-state for "PORT"".
bool logShowsPortSettingsRefused(const QString& log) {
  static const QRegularExpression line(
      QStringLiteral("^avrdude:? ser_open\\(\\)(?: error: cannot|: can't) set com-state for "),
      QRegularExpression::MultilineOption);
  return line.match(log).hasMatch();
}

}  // namespace nemora
