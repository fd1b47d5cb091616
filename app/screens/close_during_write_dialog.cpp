/*
 * Asks whether to go on with a running write and turns the answer into the dialog's result: one
 * button rejects, the other accepts. MyStatefulWidget::confirmClose() runs it with exec() and
 * abandons the write only when it was accepted. If the write ends while the question is open,
 * MyStatefulWidget::redraw() rejects it, so the window stays.
 */
#include "close_during_write_dialog.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

#include "text_label.h"
#include "theme.h"
#include "wizard_button.h"
#include "wizard_texts.h"

namespace nemora {

// Styled like the unsupported-version dialog.
CloseDuringWriteDialog::CloseDuringWriteDialog(QWidget* parent)
    : QDialog(parent),
      keepWriting_(new WizardButton(WizardButton::Kind::Text, texts::kKeepWriting, this)),
      quit_(new WizardButton(WizardButton::Kind::Text, texts::kQuit, this)) {
  // A dialog is a window of its own, and Qt passes the parent's font and palette on to windows
  // only with this attribute.
  setAttribute(Qt::WA_WindowPropagation);
  setWindowTitle(texts::kCloseDuringWriteTitle);
  setModal(true);
  setAutoFillBackground(true);
  QPalette page = palette();
  page.setColor(QPalette::Window, Qt::white);
  setPalette(page);

  auto* title = new TextLabel(texts::kCloseDuringWriteTitle, textFont(kBodyTextSize, true), this);
  auto* content = new TextLabel(texts::kCloseDuringWriteContent, textFont(16), this);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  buttons->addWidget(keepWriting_);
  buttons->addSpacing(8);
  buttons->addWidget(quit_);

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(24, 24, 24, 16);
  layout->setSpacing(16);
  layout->addWidget(title);
  layout->addWidget(content);
  layout->addLayout(buttons);

  // Going on is the safe answer: what Enter and Escape give.
  keepWriting_->setDefault(true);
  keepWriting_->setFocus();
  connect(keepWriting_, &QPushButton::clicked, this, &QDialog::reject);
  connect(quit_, &QPushButton::clicked, this, &QDialog::accept);
}

}  // namespace nemora
