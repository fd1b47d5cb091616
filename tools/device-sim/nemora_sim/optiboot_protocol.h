#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <vector>

#include "fault_plan.h"
#include "flash_memory.h"

// The bootloader's side of STK500 v1 as Optiboot for the megaAVR 0-series speaks it. It only
// turns command bytes into answers; moving bytes over the port is someone else's job.
class OptibootProtocol {
 public:
  // One complete command and what it caused.
  struct Exchange {
    int commandBytes = 0;  // length of the command on the wire, for pacing
    QByteArray reply;
    bool leftProgrammingMode = false;
    bool pageWritten = false;
    bool vanished = false;  // the device is gone: nothing more is read or answered
  };

  explicit OptibootProtocol(FaultPlan fault);

  std::vector<Exchange> feed(QByteArrayView bytes);
  // Every time the uploader opens the port it resets the chip into a fresh bootloader session;
  // only the flash survives.
  void reset();

  const FlashMemory& flash() const { return flash_; }
  int pagesWritten() const { return pagesWritten_; }  // in this session

 private:
  qsizetype commandLength() const;  // 0 while the length is not yet known
  Exchange execute(QByteArrayView command);
  QByteArray answer(QByteArrayView payload) const;

  FaultPlan fault_;
  FlashMemory flash_;
  QByteArray pending_;
  int address_ = 0;
  int pagesWritten_ = 0;
  bool vanished_ = false;
};
