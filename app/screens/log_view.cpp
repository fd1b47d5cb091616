#include "log_view.h"

#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>

namespace nemora {

namespace {

constexpr qsizetype kHeadLength = 64;

}  // namespace

LogView::LogView(QWidget* parent) : QPlainTextEdit(parent) {
  setReadOnly(true);
  setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
  setFrameShape(QFrame::NoFrame);
  setUndoRedoEnabled(false);
  setLineWrapMode(QPlainTextEdit::WidgetWidth);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);

  QScrollBar* bar = verticalScrollBar();
  connect(bar, &QScrollBar::valueChanged, this, [this, bar](int value) {
    if (!appending_) followEnd_ = value >= bar->maximum();
  });
  connect(bar, &QScrollBar::rangeChanged, this, [this, bar](int, int maximum) {
    if (followEnd_) bar->setValue(maximum);
  });
}

bool LogView::continuesShownText(const QString& log) const {
  if (shown_ == 0) return true;
  return log.size() >= shown_ && log.at(shown_ - 1) == last_ && log.startsWith(head_);
}

void LogView::reset() {
  appending_ = true;
  clear();
  appending_ = false;
  shown_ = 0;
  head_.clear();
  last_ = QChar();
  pendingCarriageReturn_ = false;
  followEnd_ = true;
}

void LogView::sync(const QString& log) {
  if (!continuesShownText(log)) reset();
  if (log.size() == shown_) return;
  append(QStringView(log).mid(shown_));
  shown_ = log.size();
  head_ = log.left(kHeadLength);
  last_ = log.at(shown_ - 1);
}

void LogView::append(QStringView delta) {
  if (pendingCarriageReturn_ && delta.startsWith(QLatin1Char('\n'))) delta = delta.mid(1);
  pendingCarriageReturn_ = delta.endsWith(QLatin1Char('\r'));
  QString text = delta.toString();
  text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  if (text.endsWith(QLatin1Char('\r'))) text.back() = QLatin1Char('\n');
  if (text.isEmpty()) return;

  // Inserting at the end moves any cursor that sits there; keep the user's
  // selection exactly as it was.
  const QTextCursor user = textCursor();
  const int anchor = user.anchor();
  const int position = user.position();

  QScrollBar* bar = verticalScrollBar();
  const bool follow = followEnd_;
  const int value = bar->value();
  appending_ = true;
  QTextCursor end(document());
  end.movePosition(QTextCursor::End);
  end.insertText(text);
  if (textCursor().anchor() != anchor || textCursor().position() != position) {
    QTextCursor restored(document());
    restored.setPosition(anchor);
    restored.setPosition(position, QTextCursor::KeepAnchor);
    setTextCursor(restored);
  }
  bar->setValue(follow ? bar->maximum() : value);
  appending_ = false;
}

}  // namespace nemora
