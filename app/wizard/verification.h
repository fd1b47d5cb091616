// Whether the device's flash was read back after a write and compared with
// the firmware file, and how that ended: the job reports it, the wizard's
// state keeps it, and the log for support names it.
#pragma once

namespace nemora {

enum class Verification {
  NotRun,    // the write did not succeed, or the job was told not to verify
  Passed,    // the flash holds the firmware
  Mismatch,  // the flash holds other bytes than the firmware file
  Failed,    // the read-back came to no comparison: the outcome says why
};

}  // namespace nemora
