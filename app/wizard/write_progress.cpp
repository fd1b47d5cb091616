#include "write_progress.h"

#include <algorithm>
#include <cmath>

namespace nemora {

double progressedRatio(double ratio, UploadProgress progress) {
  switch (progress) {
    case UploadProgress::Writing:
      return 0.5;
    case UploadProgress::Verifying:
      return ratio;
    case UploadProgress::VerifyMark:
      // The write's marks usually fill the ring already; the read-back's
      // close what they left open and never pass the end.
      return ratio + std::max(0.0, 1.0 - ratio) * kVerifyMarkShare;
    case UploadProgress::Mark:
      break;
  }
  return ratio + 0.01;
}

double shownProgressRatio(double ratio) {
  if (!(ratio > 0)) return 0;
  return std::min(ratio, 1.0);
}

int progressPercent(double ratio) {
  // Fifty hundredths added to one half come to a hair above or below 1.
  return static_cast<int>(std::lround(shownProgressRatio(ratio) * 100));
}

}  // namespace nemora
