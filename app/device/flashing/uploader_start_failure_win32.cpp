#include <windows.h>

#include "uploader_start_failure.h"

namespace nemora {

namespace {

// Not all of them are in every SDK's headers.
constexpr int kVirusInfected = 225;              // ERROR_VIRUS_INFECTED
constexpr int kVirusDeleted = 226;               // ERROR_VIRUS_DELETED
constexpr int kDisabledByPolicy = 1260;          // ERROR_ACCESS_DISABLED_BY_POLICY
constexpr int kIntegrityPolicyViolation = 4551;  // ERROR_SYSTEM_INTEGRITY_POLICY_VIOLATION
constexpr int kReputationMalicious = 4556;       // ERROR_SYSTEM_INTEGRITY_REPUTATION_MALICIOUS
constexpr int kReputationUnwanted = 4557;        // ERROR_SYSTEM_INTEGRITY_REPUTATION_PUA
constexpr int kReputationDangerousExtension = 4558;
constexpr int kReputationOffline = 4559;

}  // namespace

// Smart App Control and App Control for Business refuse with 4551, or with
// one of the reputation codes when the cloud's verdict decided; AppLocker
// and software restriction policies with 1260; Microsoft Defender with 225
// or 226.
QList<std::pair<int, StartFailure>> startFailureCodes() {
  return {
      {ERROR_FILE_NOT_FOUND, StartFailure::FileGone},
      {ERROR_PATH_NOT_FOUND, StartFailure::FileGone},
      {ERROR_ACCESS_DENIED, StartFailure::AccessDenied},
      {kDisabledByPolicy, StartFailure::BlockedByPolicy},
      {kIntegrityPolicyViolation, StartFailure::BlockedByPolicy},
      {kReputationMalicious, StartFailure::BlockedByPolicy},
      {kReputationUnwanted, StartFailure::BlockedByPolicy},
      {kReputationDangerousExtension, StartFailure::BlockedByPolicy},
      {kReputationOffline, StartFailure::BlockedByPolicy},
      {kVirusInfected, StartFailure::BlockedByAntivirus},
      {kVirusDeleted, StartFailure::BlockedByAntivirus},
  };
}

}  // namespace nemora
