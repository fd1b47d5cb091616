// How far the read-back has come, from the uploader's own bar. avrdude,
// writing to a pipe, heads the bar of its read "Reading | " and then prints
// one "#" for each two hundredths of the flash read, 50 in all, followed by
// " | 100% 0.52s". The job reports its marks only chunk by chunk, and a chunk
// may hold many of them; here each mark counts.
#pragma once

#include <QString>
#include <QStringView>

namespace nemora::flash {

class ReadBackBar {
 public:
  // The read-back's output as it arrives, in chunks that may split its
  // header or its marks anywhere.
  void feed(QStringView text);

  // 0 to 100; 0 until the bar has begun.
  int percent() const;

 private:
  // The end of the output before the bar began: as much as might hold the
  // start of a header split by the chunk's end.
  QString beforeBar_;
  bool inBar_ = false;
  bool ended_ = false;
  int marks_ = 0;
};

}  // namespace nemora::flash
