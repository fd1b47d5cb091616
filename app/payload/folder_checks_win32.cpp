#include "folder_checks_win32.h"

namespace nemora {
namespace {

// Every right that changes the folder, its entries, or who may do so. The
// generic rights count too: an entry that only new files inherit keeps them
// unmapped.
constexpr ACCESS_MASK kWriteRights = FILE_WRITE_DATA | FILE_APPEND_DATA | FILE_WRITE_EA |
                                     FILE_WRITE_ATTRIBUTES | FILE_DELETE_CHILD | DELETE |
                                     WRITE_DAC | WRITE_OWNER | GENERIC_WRITE | GENERIC_ALL |
                                     MAXIMUM_ALLOWED;

// CREATOR OWNER stands for whoever creates an entry inside, who must be able
// to write here already; OWNER RIGHTS for the owner, checked on its own.
bool standsForOwner(PSID sid) {
  return IsWellKnownSid(sid, WinCreatorOwnerSid) || IsWellKnownSid(sid, WinCreatorOwnerRightsSid);
}

// Whether an entry of the access list lets someone other than the trusted
// write. Only entries that allow count; an entry that denies only takes
// rights away. Entries that apply to new files alone count as well: the
// files that the updater writes there inherit them.
bool letsOthersWrite(const ACE_HEADER& header, const ProcessAccount& account) {
  switch (header.AceType) {
    case ACCESS_ALLOWED_ACE_TYPE:
    case ACCESS_ALLOWED_CALLBACK_ACE_TYPE: {
      // Both begin with the header, the mask and the trustee.
      const auto& ace = reinterpret_cast<const ACCESS_ALLOWED_ACE&>(header);
      if ((ace.Mask & kWriteRights) == 0) return false;
      const PSID trustee = const_cast<DWORD*>(&ace.SidStart);
      if (!IsValidSid(trustee)) return true;
      return !standsForOwner(trustee) && !isTrustedWriter(trustee, account);
    }
    case ACCESS_ALLOWED_OBJECT_ACE_TYPE:
    case ACCESS_ALLOWED_CALLBACK_OBJECT_ACE_TYPE:
      // Not made for files; whom it names is not worth telling apart.
      return (reinterpret_cast<const ACCESS_ALLOWED_OBJECT_ACE&>(header).Mask & kWriteRights) != 0;
    default:
      return false;
  }
}

}  // namespace

std::optional<UnsafeDirectoryError::Reason> folderRefusal(const FolderFacts& facts,
                                                          const ProcessAccount& account) {
  using Reason = UnsafeDirectoryError::Reason;
  if (facts.attributes & FILE_ATTRIBUTE_REPARSE_POINT) return Reason::SymbolicLink;
  if ((facts.attributes & FILE_ATTRIBUTE_DIRECTORY) == 0) return Reason::NotADirectory;
  if ((facts.volumeFlags & FILE_PERSISTENT_ACLS) == 0) return Reason::NoAccessRights;
  if (!isTrustedOwner(facts.owner, account)) return Reason::OtherOwner;
  if (!facts.dacl) return Reason::WritableByOthers;
  for (DWORD index = 0; index < facts.dacl->AceCount; ++index) {
    void* entry = nullptr;
    if (!GetAce(facts.dacl, index, &entry)) return Reason::WritableByOthers;
    if (letsOthersWrite(*static_cast<const ACE_HEADER*>(entry), account)) return Reason::WritableByOthers;
  }
  return std::nullopt;
}

}  // namespace nemora
