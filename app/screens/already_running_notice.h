// What a second copy of the updater shows in place of the wizard: the notice
// that the updater is already running, a window of its own with nothing
// behind it.
#pragma once

#include <functional>

#include "notice_dialog.h"

namespace nemora {

class AlreadyRunningNotice : public NoticeDialog {
  Q_OBJECT

 public:
  // ok runs when the notice's "OK" is pressed.
  explicit AlreadyRunningNotice(std::function<void()> ok);

 protected:
  // The notice comes to the front with the keys, over the windows that the
  // user was working in.
  void showEvent(QShowEvent* event) override;
};

}  // namespace nemora
