// A plain-text label of the screens. Texts are never read as markup.
#pragma once

#include <QLabel>

namespace nemora {

class TextLabel : public QLabel {
  Q_OBJECT

 public:
  TextLabel(const QString& text, const QFont& font, QWidget* parent = nullptr);

  // Redraws are frequent while the log grows; unchanged texts cost nothing.
  void setTextIfChanged(const QString& text);
};

}  // namespace nemora
