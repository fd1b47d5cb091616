/*
 * Drives a Qt window mostly through its accessibility tree, finding elements by role and
 * accessible name. Lookups keep no nodes between calls: they walk the tree afresh, so they follow
 * the window as it changes. Waiting calls poll those lookups while events run, and both click and
 * toggle end in clickOn, which sends either a synthetic event or the real pointer. Screenshots and
 * font checks bypass the tree and use the widgets directly.
 */
#include "wizard_driver.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFontInfo>
#include <QFontMetrics>
#include <QImage>
#include <QLabel>
#include <QProcess>
#include <QScreen>
#include <QTest>
#include <QWidget>
#include <functional>

namespace {

// Visits parents before children. An invisible node ends its whole branch, so nothing below it is
// reported. A visitor cannot stop the walk, so searches keep a found marker and ignore later
// nodes.
void walk(QAccessibleInterface* node, const std::function<void(QAccessibleInterface*)>& visit) {
  if (!node || node->state().invisible) return;
  visit(node);
  for (int i = 0; i < node->childCount(); ++i) walk(node->child(i), visit);
}

// Tests the condition before the clock, so one that already holds succeeds even with a zero
// timeout.
bool waitUntil(const std::function<bool()>& condition, std::chrono::milliseconds timeout) {
  QElapsedTimer timer;
  timer.start();
  while (!condition()) {
    if (timer.elapsed() > timeout.count()) return false;
    // Runs the event loop between polls; a plain sleep would freeze the window being waited on.
    QTest::qWait(50);
  }
  return true;
}

}  // namespace

QStringList WizardDriver::visibleTexts() const {
  QStringList texts;
  walk(QAccessible::queryAccessibleInterface(&window_), [&texts](QAccessibleInterface* node) {
    for (const QAccessible::Text kind : {QAccessible::Name, QAccessible::Value}) {
      const QString text = node->text(kind);
      if (!text.isEmpty()) texts << text;
    }
  });
  return texts;
}

// Matches any part of a text, so "Next" is found in "Next step"; button lookups need the exact
// name.
bool WizardDriver::shows(const QString& text) const {
  for (const QString& shown : visibleTexts()) {
    if (shown.contains(text)) return true;
  }
  return false;
}

bool WizardDriver::waitFor(const QString& text, std::chrono::milliseconds timeout) const {
  return waitUntil([&] { return shows(text); }, timeout);
}

namespace {

// The first match in tree order wins, and a null name accepts any element of the role. A match not
// backed by a QWidget leaves found null, so the search goes on.
QWidget* findWidget(QWidget& window, QAccessible::Role role, const QString& name) {
  QWidget* found = nullptr;
  walk(QAccessible::queryAccessibleInterface(&window), [&](QAccessibleInterface* node) {
    if (found || node->role() != role) return;
    if (!name.isNull() && node->text(QAccessible::Name) != name) return;
    found = qobject_cast<QWidget*>(node->object());
  });
  return found;
}

}  // namespace

QAbstractButton* WizardDriver::button(const QString& label) const {
  return qobject_cast<QAbstractButton*>(findWidget(window_, QAccessible::Button, label));
}

bool WizardDriver::toggle(const QString& name, std::chrono::milliseconds timeout) const {
  QWidget* target = nullptr;
  // The assignment keeps the widget from the successful poll, so target is not null afterwards.
  if (!waitUntil([&] { return (target = findWidget(window_, QAccessible::CheckBox, name)); },
                 timeout)) {
    return false;
  }
  return clickOn(*target);
}

bool WizardDriver::clickOn(QWidget& target) const {
  const QPoint middle = target.rect().center();
  if (clicks_ == Clicks::Delivered) {
    QTest::mouseClick(&target, Qt::LeftButton, {}, middle);
    return true;
  }
  const QPoint onScreen = target.mapToGlobal(middle);
  // Blocks until xdotool exits; failing to start it also gives a nonzero result, hence false.
  return QProcess::execute(
             QStringLiteral("xdotool"),
             {QStringLiteral("mousemove"), QStringLiteral("--sync"), QString::number(onScreen.x()),
              QString::number(onScreen.y()), QStringLiteral("click"), QStringLiteral("1")}) == 0;
}

QString WizardDriver::focusedName() const {
  QWidget* focus = QApplication::focusWidget();
  // Focus in another top-level window, such as a dialog, counts as elsewhere.
  if (!focus || focus->window() != &window_) return {};
  QAccessibleInterface* node = QAccessible::queryAccessibleInterface(focus);
  return node ? node->text(QAccessible::Name) : QString();
}

bool WizardDriver::waitForFocus(const QString& name, std::chrono::milliseconds timeout) const {
  return waitUntil([&] { return focusedName() == name; }, timeout);
}

// Sent to the native window, which must already exist, so Qt routes the key to the focused widget.
void WizardDriver::press(Qt::Key key) const { QTest::keyClick(window_.windowHandle(), key); }

bool WizardDriver::tabTo(const QString& name) const {
  // More presses than the window has controls.
  for (int i = 0; i < 20; ++i) {
    if (focusedName() == name) return true;
    press(Qt::Key_Tab);
    QTest::qWait(20);
  }
  // The loop checks before each press, so the last press is checked only here.
  return focusedName() == name;
}

bool WizardDriver::saveEditableText(const QString& path) const {
  QString text;
  bool found = false;
  walk(QAccessible::queryAccessibleInterface(&window_), [&](QAccessibleInterface* node) {
    if (found || node->role() != QAccessible::EditableText) return;
    if (QAccessibleTextInterface* content = node->textInterface()) {
      text = content->text(0, content->characterCount());
      found = true;
    }
  });
  QFile file(path);
  // Without a text box the file is never opened, so an existing one stays intact. An empty box
  // succeeds with zero bytes written.
  return found && file.open(QIODevice::WriteOnly) && file.write(text.toUtf8()) >= 0;
}

bool WizardDriver::isEnabled(const QString& label) const {
  QAbstractButton* target = button(label);
  return target && target->isEnabled();
}

bool WizardDriver::click(const QString& label, std::chrono::milliseconds timeout) const {
  if (!waitUntil([&] { return isEnabled(label); }, timeout)) return false;
  // No events run since the successful check, so this lookup finds the button again.
  QAbstractButton* target = button(label);
  return clickOn(*target);
}

bool WizardDriver::screenshot(const QString& path) const {
  QTest::qWait(100);  // let pictures that load asynchronously arrive
  const QImage image = window_.grab().toImage();
  if (image.isNull()) return false;
  const QRgb first = image.pixel(0, 0);
  bool varied = false;
  // Samples every third pixel in both directions and stops at the first that differs from the top
  // left corner.
  for (int y = 0; y < image.height() && !varied; y += 3) {
    for (int x = 0; x < image.width(); x += 3) {
      if (image.pixel(x, y) != first) {
        varied = true;
        break;
      }
    }
  }
  return varied && image.save(path);
}

bool WizardDriver::Placement::inside() const {
  if (!workArea.contains(window)) return false;
  for (const QRect& button : buttons) {
    if (!window.contains(button)) return false;
  }
  return true;
}

WizardDriver::Placement WizardDriver::placement() const {
  Placement placement;
  placement.workArea = window_.screen()->availableGeometry();
  placement.window = window_.frameGeometry();
  // minimumSize leaves out the frame, so its extent is added: a frame of 808x630 around 800x600
  // adds 8x30, turning a minimum of 600x400 into 608x430.
  placement.minimum =
      window_.minimumSize() + (window_.frameGeometry().size() - window_.geometry().size());
  walk(QAccessible::queryAccessibleInterface(&window_), [&](QAccessibleInterface* node) {
    if (node->role() != QAccessible::Button) return;
    if (auto* button = qobject_cast<QAbstractButton*>(node->object())) {
      placement.buttons.append(QRect(button->mapToGlobal(QPoint(0, 0)), button->size()));
    }
  });
  return placement;
}

WizardDriver::Lettering WizardDriver::lettering() const {
  Lettering lettering;
  for (const QLabel* label : window_.findChildren<QLabel*>()) {
    if (!label->isVisible() || label->text().isEmpty()) continue;
    // QFontInfo gives the family actually in use, which exposes a substituted font.
    const QString family = QFontInfo(label->font()).family();
    if (!lettering.families.contains(family)) lettering.families.append(family);
    const QFontMetrics metrics(label->font());
    for (const QChar c : label->text()) {
      if (!c.isSpace() && !metrics.inFont(c)) ++lettering.missingGlyphs;
    }
  }
  return lettering;
}
