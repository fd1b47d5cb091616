#include "read_back_bar.h"

#include <algorithm>

namespace nemora::flash {

namespace {

constexpr QStringView kHeader = u"Reading | ";
constexpr int kMarks = 50;

}  // namespace

void ReadBackBar::feed(QStringView text) {
  if (ended_) return;
  if (!inBar_) {
    beforeBar_ += text;
    const qsizetype header = beforeBar_.indexOf(kHeader);
    if (header < 0) {
      beforeBar_ = beforeBar_.right(kHeader.size() - 1);
      return;
    }
    inBar_ = true;
    const QString rest = beforeBar_.mid(header + kHeader.size());
    beforeBar_.clear();
    feed(rest);
    return;
  }
  for (const QChar c : text) {
    // The first other character closes the bar: what follows is its
    // percentage and the lines after the read.
    if (c != u'#') {
      ended_ = true;
      return;
    }
    marks_ = std::min(marks_ + 1, kMarks);
  }
}

int ReadBackBar::percent() const { return marks_ * 100 / kMarks; }

}  // namespace nemora::flash
