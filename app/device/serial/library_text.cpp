#include "library_text.h"

#include <QStringDecoder>

namespace nemora {

std::optional<QString> decodeLibraryText(const char* text) {
  if (!text) return std::nullopt;
  const QByteArrayView bytes(text, qstrlen(text));
  // Keep a leading byte order mark as a character: it is part of the name.
  QStringDecoder utf8(QStringDecoder::Utf8,
                      QStringDecoder::Flag::Stateless | QStringDecoder::Flag::ConvertInitialBom);
  QString decoded = utf8.decode(bytes);
  // Names that are not UTF-8 come from systems that use a single-byte code
  // page; Latin-1 keeps every byte as one character instead of losing it.
  if (utf8.hasError()) return QString::fromLatin1(bytes);
  return decoded;
}

}  // namespace nemora
