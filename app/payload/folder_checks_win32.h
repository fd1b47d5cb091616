// Whether a folder of the working directory is ours, decided from what
// Windows tells of it. Kept apart from reading those facts so that every case
// can be checked with facts made up for it: Wine neither keeps nor enforces
// access lists.
#pragma once

#include <windows.h>

#include <optional>

#include "private_directory.h"
#include "process_account_win32.h"

namespace nemora {

struct FolderFacts {
  // GetFileInformationByHandle's attributes of the entry itself, not of what
  // a reparse point leads to.
  DWORD attributes = 0;
  // GetVolumeInformationW's flags of the folder's drive.
  DWORD volumeFlags = 0;
  PSID owner = nullptr;
  // Null when the folder has no access list at all, which lets everyone in.
  PACL dacl = nullptr;
};

// Why the folder is refused, or nothing when it is ours to use.
std::optional<UnsafeDirectoryError::Reason> folderRefusal(const FolderFacts& facts,
                                                          const ProcessAccount& account);

}  // namespace nemora
