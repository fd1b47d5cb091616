#include "uploader_output_decoder.h"

namespace nemora {

UploaderOutputDecoder::UploaderOutputDecoder() : QStringDecoder(QStringConverter::System) {}

QString UploaderOutputDecoder::decode(QByteArrayView chunk) {
  return QStringDecoder::decode(chunk);
}

QString UploaderOutputDecoder::finish() {
  const bool unfinished = state.remainingChars != 0;
  resetState();
  return unfinished ? QString(QChar::ReplacementCharacter) : QString();
}

}  // namespace nemora
