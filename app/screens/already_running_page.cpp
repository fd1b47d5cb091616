#include "already_running_page.h"

#include "notice_dialog.h"
#include "theme.h"
#include "wizard_texts.h"

namespace nemora {

AlreadyRunningPage::AlreadyRunningPage(std::function<void()> ok, QWidget* parent)
    : QWidget(parent) {
  setWindowTitle(texts::kAppTitle);
  QPalette page = themedPalette(palette());
  page.setColor(QPalette::Window, Qt::white);
  setPalette(page);
  setAutoFillBackground(true);
  notice_ = new NoticeDialog(texts::kAlreadyRunningTitle, texts::kAlreadyRunningContent,
                             std::move(ok), this);
}

// Shown only once the window that holds the page is on screen: on Windows
// that window is the host's, which shows itself after the first frame, and a
// notice opened before it would stay behind it, out of the user's sight.
void AlreadyRunningPage::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  QWindow* window = this->window()->windowHandle();
  if (!window || window->isExposed()) {
    showNotice();
    return;
  }
  if (window != watchedWindow_) {
    if (watchedWindow_) watchedWindow_->removeEventFilter(this);
    watchedWindow_ = window;
    window->installEventFilter(this);
  }
}

bool AlreadyRunningPage::eventFilter(QObject* watched, QEvent* event) {
  if (watched == watchedWindow_ && event->type() == QEvent::Expose &&
      watchedWindow_->isExposed()) {
    watchedWindow_->removeEventFilter(this);
    watchedWindow_ = nullptr;
    // After the window has handled its exposure, so that it is drawn first.
    QMetaObject::invokeMethod(this, &AlreadyRunningPage::showNotice, Qt::QueuedConnection);
  }
  return QWidget::eventFilter(watched, event);
}

void AlreadyRunningPage::showNotice() {
  if (!notice_ || notice_->isVisible()) return;
  notice_->show();
  notice_->raise();
  notice_->activateWindow();
}

}  // namespace nemora
