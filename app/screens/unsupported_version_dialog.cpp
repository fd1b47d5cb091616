#include "unsupported_version_dialog.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QVBoxLayout>

#include "text_label.h"
#include "theme.h"
#include "wizard_button.h"
#include "wizard_texts.h"

namespace nemora {

UnsupportedVersionDialog::UnsupportedVersionDialog(std::function<void()> exit, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint),
      ok_(new WizardButton(WizardButton::Kind::Text, texts::kOk, this)) {
  setAttribute(Qt::WA_WindowPropagation);
  setWindowTitle(texts::kUnsupportedVersionTitle);
  setModal(true);
  setAutoFillBackground(true);
  QPalette page = palette();
  page.setColor(QPalette::Window, Qt::white);
  setPalette(page);

  auto* title = new TextLabel(texts::kUnsupportedVersionTitle, textFont(kBodyTextSize, true), this);
  auto* content = new TextLabel(texts::kUnsupportedVersionContent, textFont(16), this);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  buttons->addWidget(ok_);

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(24, 24, 24, 16);
  layout->setSpacing(16);
  layout->addWidget(title);
  layout->addWidget(content);
  layout->addLayout(buttons);

  ok_->setDefault(true);
  ok_->setFocus();
  connect(ok_, &QPushButton::clicked, this, [exit = std::move(exit)] { exit(); });
}

void UnsupportedVersionDialog::closeEvent(QCloseEvent* event) { event->ignore(); }

}  // namespace nemora
