#include "uploader_output_decoder.h"

namespace nemora {

namespace {

// The length of the sequence that lead starts, and the range its second byte
// must lie in (the ranges that rule out overlong forms, surrogates and code
// points above U+10FFFF); 0 for a byte that cannot start a sequence.
struct Lead {
  int length;
  unsigned char low;
  unsigned char high;
};

Lead leadOf(unsigned char byte) {
  if (byte >= 0xC2 && byte <= 0xDF) return {2, 0x80, 0xBF};
  if (byte == 0xE0) return {3, 0xA0, 0xBF};
  if (byte >= 0xE1 && byte <= 0xEC) return {3, 0x80, 0xBF};
  if (byte == 0xED) return {3, 0x80, 0x9F};
  if (byte >= 0xEE && byte <= 0xEF) return {3, 0x80, 0xBF};
  if (byte == 0xF0) return {4, 0x90, 0xBF};
  if (byte >= 0xF1 && byte <= 0xF3) return {4, 0x80, 0xBF};
  if (byte == 0xF4) return {4, 0x80, 0x8F};
  return {0, 0, 0};
}

}  // namespace

UploaderOutputDecoder::UploaderOutputDecoder() : UploaderOutputDecoder(uploaderCodePage()) {}

QString UploaderOutputDecoder::decode(QByteArrayView chunk) {
  QByteArray joined;
  const QByteArrayView bytes = withPending(chunk, joined);
  return codePage_ == kUtf8 ? decodeUtf8(bytes) : decodeCodePage(bytes);
}

QByteArrayView UploaderOutputDecoder::withPending(QByteArrayView chunk, QByteArray& joined) {
  if (pending_.isEmpty()) return chunk;
  joined = pending_ + chunk.toByteArray();
  pending_.clear();
  return joined;
}

QString UploaderOutputDecoder::decodeUtf8(QByteArrayView bytes) {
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
    const Lead lead = leadOf(byte);
    if (lead.length == 0) {
      text += QChar::ReplacementCharacter;
      ++i;
      continue;
    }
    char32_t codePoint = byte & (0xFF >> (lead.length + 1));
    qsizetype next = i + 1;
    bool broken = false;
    for (int k = 1; k < lead.length; ++k, ++next) {
      if (next == size) {
        // Unfinished at the chunk's end: the next chunk decides.
        pending_ = bytes.sliced(i).toByteArray();
        return text;
      }
      const auto continuation = static_cast<unsigned char>(bytes[next]);
      const unsigned char low = k == 1 ? lead.low : 0x80;
      const unsigned char high = k == 1 ? lead.high : 0xBF;
      if (continuation < low || continuation > high) {
        broken = true;
        break;
      }
      codePoint = (codePoint << 6) | (continuation & 0x3F);
    }
    if (broken) {
      // The valid start is one error; the byte that broke it starts afresh.
      text += QChar::ReplacementCharacter;
      i = next;
      continue;
    }
    text += QString::fromUcs4(&codePoint, 1);
    i = next;
  }
  return text;
}

QString UploaderOutputDecoder::finish() {
  const bool unfinished = !pending_.isEmpty();
  pending_.clear();
  return unfinished ? QString(QChar::ReplacementCharacter) : QString();
}

}  // namespace nemora
