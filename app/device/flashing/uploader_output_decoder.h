// Turns the uploader's error stream into text, chunk after chunk.
#pragma once

#include <QByteArrayView>
#include <QString>
#include <QStringDecoder>

namespace nemora {

// The uploader prints absolute paths that hold the user's folder name, which
// is often not ASCII, so the stream is read in the locale's encoding and a
// byte that does not fit becomes a replacement character instead of an error.
// A character split across two chunks is decoded once both have arrived.
class UploaderOutputDecoder : private QStringDecoder {
 public:
  UploaderOutputDecoder();

  QString decode(QByteArrayView chunk);
  // What is left when the stream ends: a replacement character for an
  // unfinished sequence, otherwise nothing.
  QString finish();
};

}  // namespace nemora
