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

void AlreadyRunningNotice::showEvent(QShowEvent* event) {
  NoticeDialog::showEvent(event);
  raise();
  activateWindow();
}

}  // namespace nemora
