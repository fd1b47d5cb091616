// Who this process runs as, and whom it therefore trusts with the files it
// runs and reads: the owner of a folder or a file, and those whom its access
// list lets write. Windows only.
#pragma once

#include <windows.h>

#include <vector>

namespace nemora {

struct ProcessAccount {
  // The user's security identifier, as the token holds it.
  std::vector<BYTE> user;
  // The process runs with the Administrators group enabled: a process of
  // the same user without it must not be able to change what it runs.
  bool elevated = false;

  // This process's account, read once from its token. Throws
  // FileSystemError when the token cannot be read.
  static const ProcessAccount& current();

  PSID userSid() const { return const_cast<BYTE*>(user.data()); }
};

// The owner of what the process trusts: the user, or the Administrators
// group for an elevated process, which owns what that process creates.
bool isTrustedOwner(PSID owner, const ProcessAccount& account);

// Whether the trustee of an access entry may write there without putting
// the process at risk: the user, SYSTEM and the Administrators group, who
// can take anything of the user's anyway.
bool isTrustedWriter(PSID trustee, const ProcessAccount& account);

}  // namespace nemora
