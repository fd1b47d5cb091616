#include "already_running_notice.h"

#include "theme.h"
#include "wizard_texts.h"

namespace nemora {

AlreadyRunningNotice::AlreadyRunningNotice(std::function<void()> ok)
    : NoticeDialog(texts::kAlreadyRunningTitle, texts::kAlreadyRunningContent, std::move(ok),
                   nullptr) {
  // No page hands the theme down to this window.
  setPalette(themedPalette(palette()));
}

// Asked once the window is on the screen: asked while it is still being
// shown, the notice does not get the keyboard on Windows (so under Wine).
void AlreadyRunningNotice::showEvent(QShowEvent* event) {
  NoticeDialog::showEvent(event);
  QMetaObject::invokeMethod(
      this,
      [this] {
        raise();
        activateWindow();
      },
      Qt::QueuedConnection);
}

}  // namespace nemora
