// The uploader's output arrives in chunks that may split a line anywhere;
// what reads it line by line keeps the unfinished line between chunks.
#pragma once

#include <QString>
#include <QStringView>

namespace nemora {

// Calls scan with each line of text that the text finishes, the unfinished
// one kept from earlier chunks in partialLine first, and keeps the new
// unfinished line there. scan returns whether to go on; once it says no, the
// rest of the text is not kept.
template <typename Scan>
void scanFinishedLines(QString& partialLine, QStringView text, Scan&& scan) {
  qsizetype start = 0;
  for (qsizetype end = text.indexOf(u'\n'); end >= 0; end = text.indexOf(u'\n', start)) {
    bool goOn = true;
    if (partialLine.isEmpty()) {
      goOn = scan(text.sliced(start, end - start));
    } else {
      partialLine += text.sliced(start, end - start);
      goOn = scan(QStringView(partialLine));
      partialLine.clear();
    }
    start = end + 1;
    if (!goOn) return;
  }
  partialLine += text.sliced(start);
}

}  // namespace nemora
