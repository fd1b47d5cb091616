// The uploader's log as selectable text. It follows a growing log by
// appending only what is new, so that a long log stays cheap to show.
#pragma once

#include <QPlainTextEdit>
#include <functional>

namespace nemora {

class LogView : public QPlainTextEdit {
  Q_OBJECT

 public:
  explicit LogView(QWidget* parent = nullptr);

  // Brings the text up to date with log. A log that no longer starts with
  // what is shown (it was cleared for a new write) is shown afresh.
  void sync(const QString& log);

  // Where the menu's copy and save take the whole log from: the wizard
  // passes the log itself (the shown text has its line ends normalised)
  // after the lines for support. Copy hands it out as it is; save writes it
  // with the system's line ends.
  void setLogSource(std::function<QString()> source) { logSource_ = std::move(source); }

  // How many characters of the log are shown.
  qsizetype shownLength() const { return shown_; }
  // Whether new text scrolls the view to the end: true until the user
  // scrolls up, and again once they scroll back to the end.
  bool followsEnd() const { return followEnd_; }

 protected:
  // "すべてコピー" and "ファイルに保存…", so that a user who reports a failed
  // update can send the log.
  void contextMenuEvent(QContextMenuEvent* event) override;
  // Shift+F10 opens the menu too, as the menu key does.
  void keyPressEvent(QKeyEvent* event) override;
  void showEvent(QShowEvent* event) override;

 private:
  // Looking up the monospaced family loads a font of its own; a box that is
  // neither shown nor filled yet (all of start-up) does without it.
  void useLogFont();
  QString wholeLog() const;
  void openMenu(const QPoint& globalPosition);
  void copyLog();
  void saveLog();
  bool continuesShownText(const QString& log) const;
  void reset();
  void append(QStringView delta);

  qsizetype shown_ = 0;
  // The start and the last character of the shown log: enough to notice a
  // cleared and refilled log without comparing the whole text.
  QString head_;
  QChar last_;
  // The previous piece ended with "\r"; a "\n" that follows it belongs to the
  // same line break.
  bool pendingCarriageReturn_ = false;
  bool followEnd_ = true;
  bool appending_ = false;
  bool logFontSet_ = false;
  std::function<QString()> logSource_;
};

}  // namespace nemora
