#include "win32_resources.h"

namespace nemora {

QString systemMessage(DWORD error) {
  wchar_t* text = nullptr;
  const DWORD length = FormatMessageW(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
      nullptr, error, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
  const LocalMemory<wchar_t*> owned(text);
  if (length == 0) return QStringLiteral("error %1").arg(error);
  return QString::fromWCharArray(text, static_cast<qsizetype>(length)).trimmed();
}

}  // namespace nemora
