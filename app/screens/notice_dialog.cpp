/*
 * Lays out the notice in the constructor and passes each press of its button to the caller's
 * function. Nothing here closes the dialog, so ok has to end the program or hide the dialog
 * itself.
 */
#include "notice_dialog.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QVBoxLayout>

#include "text_label.h"
#include "theme.h"
#include "wizard_button.h"
#include "wizard_texts.h"

namespace nemora {

NoticeDialog::NoticeDialog(const QString& title, const QString& content, std::function<void()> ok,
                           QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint),
      ok_(new WizardButton(WizardButton::Kind::Text, texts::kOk, this)) {
  setAttribute(Qt::WA_WindowPropagation);
  setWindowTitle(title);
  setModal(true);
  setAutoFillBackground(true);
  // Only the Window role changes in the copied palette; the other roles keep their colours.
  QPalette page = palette();
  page.setColor(QPalette::Window, Qt::white);
  setPalette(page);

  auto* titleLabel = new TextLabel(title, textFont(kBodyTextSize, true), this);
  auto* contentLabel = new TextLabel(content, textFont(16), this);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  buttons->addWidget(ok_);

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(24, 24, 24, 16);
  layout->setSpacing(16);
  layout->addWidget(titleLabel);
  layout->addWidget(contentLabel);
  layout->addLayout(buttons);

  ok_->setDefault(true);
  ok_->setFocus();
  connect(ok_, &QPushButton::clicked, this, [ok = std::move(ok)] { ok(); });
}

// Escape goes through reject(), while a close request arrives here; ignoring the event also
// refuses a close() called from ok.
void NoticeDialog::closeEvent(QCloseEvent* event) { event->ignore(); }

}  // namespace nemora
