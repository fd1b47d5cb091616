#include "uploader_start_failure.h"

namespace nemora {

StartFailure startFailureCause(const QString& processErrorString) {
  StartFailure cause = StartFailure::Other;
  qsizetype longest = 0;
  // The longest message that matches, should one code's message end another's.
  for (const auto& [code, codeCause] : startFailureCodes()) {
    const QString message = qt_error_string(code);
    if (message.size() > longest && processErrorString.endsWith(message)) {
      longest = message.size();
      cause = codeCause;
    }
  }
  return cause;
}

}  // namespace nemora
