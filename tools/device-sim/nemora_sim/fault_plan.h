#pragma once

// How the simulated device misbehaves, if at all.
struct FaultPlan {
  enum class Kind {
    None,
    Silent,     // reads everything, answers nothing
    WrongSync,  // answers 0x6d where the in-sync byte 0x14 belongs, except to GET_SYNC
    // answers 0x6d only when the uploader leaves programming mode: the write succeeds and the
    // uploader still logs the complaint, but ends with exit code 0
    WrongSyncOnLeave,
    Vanish,     // after `afterPages` pages the device disappears from the bus
    FailWrite,  // after `afterPages` pages every page write is reported as failed
    // the page sent after `afterPages` written pages is stored with one bit of its first data
    // byte flipped, as line noise between the USB bridge and the controller would leave it, and
    // acknowledged as usual: only reading the flash back shows it
    FlipBit,
  };
  Kind kind = Kind::None;
  int afterPages = 0;
};
