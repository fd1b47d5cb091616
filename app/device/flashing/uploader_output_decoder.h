// Turns the uploader's error stream into text, chunk after chunk.
#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

namespace nemora {

// The uploader prints absolute paths that hold the user's folder name, which
// is often not ASCII, so the stream is read as UTF-8. A byte sequence that is
// not UTF-8 becomes one replacement character per maximal invalid part, and
// the byte after it is read afresh. A character split across chunks is kept
// until the next chunk completes it, so the text of a stream never depends
// on where it was split into chunks.
class UploaderOutputDecoder {
 public:
  QString decode(QByteArrayView chunk);
  // What is left when the stream ends: a replacement character for an
  // unfinished sequence, otherwise nothing.
  QString finish();

 private:
  // The start of a sequence that the next chunk may complete; at most three
  // bytes.
  QByteArray pending_;
};

}  // namespace nemora
