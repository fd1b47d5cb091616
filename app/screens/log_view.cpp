#include "log_view.h"

#include <QClipboard>
#include <QContextMenuEvent>
#include <QDateTime>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QMessageBox>
#include <QSaveFile>
#include <QScrollBar>
#include <QStandardPaths>
#include <QTextBlock>
#include <QTextCursor>

#include "diagnostics.h"
#include "line_endings.h"
#include "log_font.h"
#include "save_failure.h"
#include "wizard_texts.h"

namespace nemora {

namespace {

constexpr qsizetype kHeadLength = 64;

// Windows gets Qt's own file dialog: it shows the folder that it opens in
// and speaks Japanese (Qt's translation) on every Windows. Windows' own
// dialog as Wine has it, where the Windows build is tested, shows an empty
// pane with the desktop marked in its tree, though it saves into the folder
// given. Elsewhere the desktop's own dialog is kept.
#ifdef Q_OS_WIN
const QFileDialog::Options kSaveDialogOptions = QFileDialog::DontUseNativeDialog;
#else
const QFileDialog::Options kSaveDialogOptions = {};
#endif

// Where the save dialog opens: the user's Documents folder, or the home
// folder when there is none. Nothing is created.
QString saveFolder() {
  const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
  if (!documents.isEmpty() && QFileInfo(documents).isDir()) return documents;
  return QDir::homePath();
}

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

void LogView::useLogFont() {
  if (logFontSet_) return;
  logFontSet_ = true;
  setFont(logFont(font()));
}

void LogView::showEvent(QShowEvent* event) {
  useLogFont();
  QPlainTextEdit::showEvent(event);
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
  useLogFont();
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

QString LogView::wholeLog() const { return logSource_ ? logSource_() : toPlainText(); }

void LogView::contextMenuEvent(QContextMenuEvent* event) { openMenu(event->globalPos()); }

void LogView::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_F10 && event->modifiers() == Qt::ShiftModifier) {
    openMenu(viewport()->mapToGlobal(cursorRect().bottomLeft()));
    return;
  }
  QPlainTextEdit::keyPressEvent(event);
}

void LogView::openMenu(const QPoint& globalPosition) {
  QMenu menu(this);
  // The source adds its lines to any log; what counts is whether there is one.
  const bool empty = document()->isEmpty();
  menu.addAction(texts::kCopyLog, this, &LogView::copyLog)->setEnabled(!empty);
  menu.addAction(texts::kSaveLog, this, &LogView::saveLog)->setEnabled(!empty);
  menu.exec(globalPosition);
}

void LogView::copyLog() { QGuiApplication::clipboard()->setText(wholeLog()); }

void LogView::saveLog() {
  // Taken now: the log can still grow while the user picks the file.
  const QByteArray bytes = withLineEndings(wholeLog(), systemLineEnding()).toUtf8();
  const QString name = texts::kSavedLogName.arg(
      QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss")));
  const QString path =
      QFileDialog::getSaveFileName(this, texts::kSaveLogTitle, QDir(saveFolder()).filePath(name),
                                   texts::kSaveLogFilter, nullptr, kSaveDialogOptions);
  if (path.isEmpty()) return;
  QSaveFile file(path);
  if (file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() && file.commit()) return;
  QMessageBox failed(QMessageBox::Warning, texts::kSaveLogTitle, texts::kSaveLogFailed,
                     QMessageBox::NoButton, this);
  // The system's reason, so that the user can tell a full disk from a
  // folder that they may not write to.
  const QString reason = saveFailureReason(file);
  debugLine(QStringLiteral("The log could not be saved to %1: %2")
                .arg(path, QString(reason).replace(u'\n', u' ')));
  failed.setInformativeText(reason);
  failed.addButton(texts::kOk, QMessageBox::AcceptRole);
  failed.exec();
}

}  // namespace nemora
