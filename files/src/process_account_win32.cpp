#include "process_account_win32.h"

#include <vector>

#include "file_system_error.h"
#include "win32_resources.h"

namespace nemora {
namespace {

[[noreturn]] void tokenUnreadable() {
  throw FileSystemError(QStringLiteral("Cannot read this process's account: error %1")
                            .arg(GetLastError()));
}

ProcessAccount readAccount() {
  HANDLE opened = nullptr;
  if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &opened)) tokenUnreadable();
  const UniqueHandle token(opened);
  DWORD size = 0;
  GetTokenInformation(token.get(), TokenUser, nullptr, 0, &size);
  std::vector<BYTE> buffer(size);
  if (size == 0 || !GetTokenInformation(token.get(), TokenUser, buffer.data(), size, &size)) {
    tokenUnreadable();
  }
  const PSID sid = reinterpret_cast<TOKEN_USER*>(buffer.data())->User.Sid;
  ProcessAccount account;
  const BYTE* first = static_cast<const BYTE*>(sid);
  account.user.assign(first, first + GetLengthSid(sid));
  TOKEN_ELEVATION elevation{};
  if (!GetTokenInformation(token.get(), TokenElevation, &elevation, sizeof elevation, &size)) {
    tokenUnreadable();
  }
  account.elevated = elevation.TokenIsElevated != 0;
  return account;
}

bool isWellKnown(PSID sid, WELL_KNOWN_SID_TYPE type) {
  return IsValidSid(sid) && IsWellKnownSid(sid, type);
}

bool isUser(PSID sid, const ProcessAccount& account) {
  return IsValidSid(sid) && !account.user.empty() && EqualSid(sid, account.userSid());
}

}  // namespace

const ProcessAccount& ProcessAccount::current() {
  static const ProcessAccount account = readAccount();
  return account;
}

bool isTrustedOwner(PSID owner, const ProcessAccount& account) {
  if (!owner) return false;
  return isUser(owner, account) ||
         (account.elevated && isWellKnown(owner, WinBuiltinAdministratorsSid));
}

bool isTrustedWriter(PSID trustee, const ProcessAccount& account) {
  if (!trustee) return false;
  return isUser(trustee, account) || isWellKnown(trustee, WinLocalSystemSid) ||
         isWellKnown(trustee, WinBuiltinAdministratorsSid);
}

}  // namespace nemora
