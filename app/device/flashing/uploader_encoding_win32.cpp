#include <windows.h>

#include "uploader_output_decoder.h"

// avrdude for Windows writes with the C library's narrow functions, in the
// ANSI code page. The ANSI code pages are single-byte ones and the double-
// byte ones of East Asia (932, 936, 949, 950), whose lead bytes start a
// character of two; all of them keep ASCII as it is. A system that uses
// UTF-8 as its ANSI code page is read as UTF-8.

namespace nemora {

unsigned uploaderCodePage() { return ::GetACP(); }

UploaderOutputDecoder::UploaderOutputDecoder(unsigned codePage) : codePage_(codePage) {}

namespace {

// One character of the code page; empty where the code page does not map
// the bytes.
QString decodeCharacter(unsigned codePage, QByteArrayView bytes) {
  wchar_t wide[2];
  const int length = ::MultiByteToWideChar(codePage, MB_ERR_INVALID_CHARS, bytes.data(),
                                           static_cast<int>(bytes.size()), wide, 2);
  return length > 0 ? QString::fromWCharArray(wide, length) : QString();
}

}  // namespace

QString UploaderOutputDecoder::decodeCodePage(QByteArrayView bytes) {
  QString text;
  text.reserve(bytes.size());
  const qsizetype size = bytes.size();
  qsizetype i = 0;
  while (i < size) {
    const auto byte = static_cast<unsigned char>(bytes[i]);
    if (byte < 0x80) {
      text += QChar(byte);
      ++i;
      continue;
    }
    // Each character is converted on its own, so that a byte the code page
    // does not map never changes how its neighbours are read.
    const qsizetype length = ::IsDBCSLeadByteEx(codePage_, byte) ? 2 : 1;
    if (i + length > size) {
      // A lead byte at the chunk's end: the next chunk brings its partner.
      pending_ = bytes.sliced(i).toByteArray();
      return text;
    }
    const QString character = decodeCharacter(codePage_, bytes.sliced(i, length));
    if (character.isEmpty()) {
      // As in UTF-8: the byte after a broken lead byte (a line break, say)
      // is read afresh.
      text += QChar::ReplacementCharacter;
      ++i;
      continue;
    }
    text += character;
    i += length;
  }
  return text;
}

}  // namespace nemora
