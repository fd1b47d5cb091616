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

void AlreadyRunningPage::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  if (notice_->isVisible()) return;
  notice_->show();
  notice_->raise();
  notice_->activateWindow();
}

}  // namespace nemora
