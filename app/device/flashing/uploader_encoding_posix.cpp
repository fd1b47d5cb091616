/*
 * Supplies the platform's part of UploaderOutputDecoder where UTF-8 is the only encoding: the
 * constructor refuses any other code page.
 */
#include <stdexcept>
#include <string>

#include "uploader_output_decoder.h"

// Linux programs write UTF-8, whatever the user's language.

namespace nemora {

unsigned uploaderCodePage() { return UploaderOutputDecoder::kUtf8; }

UploaderOutputDecoder::UploaderOutputDecoder(unsigned codePage) : codePage_(codePage) {
  if (codePage != kUtf8) {
    throw std::invalid_argument("Only Windows decodes code page " + std::to_string(codePage));
  }
}

// decode() never comes here, because codePage_ can only be kUtf8.
QString UploaderOutputDecoder::decodeCodePage(QByteArrayView) {
  throw std::logic_error("Only Windows decodes code pages");
}

}  // namespace nemora
