// The dialog that reports an unsupported firmware version. Its only way out is
// "OK", which ends the program.
#pragma once

#include <functional>

#include "notice_dialog.h"

namespace nemora {

class UnsupportedVersionDialog : public NoticeDialog {
  Q_OBJECT

 public:
  // exit ends the program; the product passes the exit routine.
  UnsupportedVersionDialog(std::function<void()> exit, QWidget* parent);
};

}  // namespace nemora
