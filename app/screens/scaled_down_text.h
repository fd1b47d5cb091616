// A text block that is never wrapped: its lines break only at its own line
// breaks, and the whole block is scaled down, never up, so that its widest
// line fits the width available.
#pragma once

#include <QWidget>
#include <optional>

namespace nemora {

class ScaledDownText : public QWidget {
  Q_OBJECT

 public:
  ScaledDownText(QString text, const QFont& font, QWidget* parent = nullptr);

  const QString& text() const { return text_; }
  void setText(const QString& text);
  // The block's size at the font's own size.
  QSizeF naturalSize() const;
  // The scale at which the block is drawn at the current width, at most 1.
  qreal scale() const { return scaleFor(width()); }

  bool hasHeightForWidth() const override { return true; }
  int heightForWidth(int width) const override;
  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void changeEvent(QEvent* event) override;

 private:
  qreal scaleFor(int width) const;
  // The text or the font changed: the size is measured again when it is
  // next asked for. The blocks of steps that are not shown yet are never
  // measured at start-up, where laying out their Japanese would hold up the
  // first frame.
  void textOrFontChanged();

  QString text_;
  mutable std::optional<QSizeF> natural_;
};

}  // namespace nemora
