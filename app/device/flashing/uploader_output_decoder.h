// Turns the uploader's error stream into text, chunk after chunk.
#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

namespace nemora {

// The encoding, as a Windows code page, in which the uploader writes on
// this system: kUtf8 on Linux, the ANSI code page on Windows.
unsigned uploaderCodePage();

// The uploader prints absolute paths that hold the user's folder name, which
// is often not ASCII, and system messages in the user's language. It writes
// them in the system's own encoding: UTF-8 on Linux, and on Windows the ANSI
// code page (avrdude for Windows uses the C library's narrow functions), which
// is 932 (Shift_JIS) on a Japanese system.
//
// In UTF-8, a byte sequence that is not UTF-8 becomes one replacement
// character per maximal invalid part, and the byte after it is read afresh.
// In a code page, a lead byte and the byte after it are one character; a
// byte or pair that the code page does not map gives one replacement
// character for its first byte, and the next byte is read afresh. A character split across chunks is kept until the next chunk
// completes it, so the text of a stream never depends on where it was split
// into chunks.
class UploaderOutputDecoder {
 public:
  // Code page number of UTF-8, as Windows numbers it.
  static constexpr unsigned kUtf8 = 65001;

  // Reads the encoding that the uploader writes on this system.
  UploaderOutputDecoder();
  // Reads a Windows code page; other systems know only kUtf8, and refuse
  // any other with std::invalid_argument.
  explicit UploaderOutputDecoder(unsigned codePage);

  QString decode(QByteArrayView chunk);
  // What is left when the stream ends: a replacement character for an
  // unfinished sequence, otherwise nothing.
  QString finish();

 private:
  // The whole of a chunk, with what an earlier one left pending before it.
  QByteArrayView withPending(QByteArrayView chunk, QByteArray& joined);
  QString decodeUtf8(QByteArrayView bytes);
  // In a file of each platform's own.
  QString decodeCodePage(QByteArrayView bytes);

  unsigned codePage_;
  // The start of a character that the next chunk may complete; at most three
  // bytes.
  QByteArray pending_;
};

}  // namespace nemora
