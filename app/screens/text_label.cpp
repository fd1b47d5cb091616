#include "text_label.h"

namespace nemora {

TextLabel::TextLabel(const QString& text, const QFont& font, QWidget* parent) : QLabel(parent) {
  setTextFormat(Qt::PlainText);
  setFont(font);
  setWordWrap(true);
  setAlignment(Qt::AlignLeft | Qt::AlignTop);
  setText(text);
}

void TextLabel::setTextIfChanged(const QString& text) {
  if (this->text() != text) setText(text);
}

}  // namespace nemora
