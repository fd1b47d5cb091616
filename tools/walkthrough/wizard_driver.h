// Reads and operates the wizard the way a screen reader user does: through
// the accessibility tree of the real window, with real mouse clicks.
#pragma once

#include <QList>
#include <QRect>
#include <QSize>
#include <QString>
#include <QStringList>
#include <Qt>
#include <chrono>

class QAbstractButton;
class QWidget;

class WizardDriver {
 public:
  // How clicks reach the window: as events handed to the widget, or as the
  // real pointer's, through the display server (xdotool), which also
  // finds out whether the user can reach the spot on the screen.
  enum class Clicks { Delivered, Pointer };

  explicit WizardDriver(QWidget& window, Clicks clicks = Clicks::Delivered)
      : window_(window), clicks_(clicks) {}

  QWidget& root() const { return window_; }

  // The names of every visible element, in tree order.
  QStringList visibleTexts() const;
  bool shows(const QString& text) const;

  // Waits, running the event loop, until the text is shown. False on timeout.
  bool waitFor(const QString& text, std::chrono::milliseconds timeout) const;

  // The visible button with this label, or null.
  QAbstractButton* button(const QString& label) const;
  bool isEnabled(const QString& label) const;
  // Waits until the button is shown and enabled, then clicks it.
  bool click(const QString& label, std::chrono::milliseconds timeout) const;

  // Clicks the switch with this name.
  bool toggle(const QString& name, std::chrono::milliseconds timeout) const;

  // Clicks the middle of the widget.
  bool clickOn(QWidget& target) const;

  // The name of the control that has keyboard focus, as assistive
  // technology reads it; empty when focus is elsewhere.
  QString focusedName() const;
  // Waits until the control with this name has focus.
  bool waitForFocus(const QString& name, std::chrono::milliseconds timeout) const;
  // Sends a key to the window, as the keyboard does.
  void press(Qt::Key key) const;
  // Presses Tab until the control with this name has focus; false when a
  // whole round of the controls passes without it.
  bool tabTo(const QString& name) const;

  // Writes the text of the visible editable text box (the log) to a file.
  bool saveEditableText(const QString& path) const;

  // Saves the window as it is drawn now; false when the capture is blank.
  bool screenshot(const QString& path) const;

  // Where the window and its visible buttons lie on the screen, and the work
  // area of that screen, all in the screen's coordinates; and the smallest
  // the window may be made, its frame included.
  struct Placement {
    QRect workArea;
    QRect window;
    QSize minimum;
    QList<QRect> buttons;
    bool inside() const;
  };
  Placement placement() const;

  // The font families of the visible texts, and how many of their
  // characters the family has no glyph for.
  struct Lettering {
    QStringList families;
    int missingGlyphs = 0;
  };
  Lettering lettering() const;

 private:
  QWidget& window_;
  Clicks clicks_;
};
