/*
 * Describes the painted widgets to assistive technology through Qt's accessibility interfaces. Qt
 * hands screensFactory() an object, the factory picks a wrapper by the object's type, and the
 * wrapper answers from the live widget. The wrappers keep no state of their own, so an answer
 * cannot lag behind the widget. The factory has to be installed first, which the widgets'
 * constructors see to through installScreensAccessibility().
 */
#include "screens_accessibility.h"

#include <QAccessible>
#include <QAccessibleWidget>

#include "asset_image.h"
#include "details_switch.h"
#include "log_box.h"
#include "scaled_down_text.h"
#include "step_bar.h"
#include "step_header.h"
#include "wizard_texts.h"
#include "write_progress.h"

namespace nemora {

namespace {

// The ring: a progress bar with its value from 0 to 1.
class ProgressRingAccessible : public QAccessibleWidget, public QAccessibleValueInterface {
 public:
  explicit ProgressRingAccessible(ProgressRing* widget)
      : QAccessibleWidget(widget, QAccessible::ProgressBar) {}

  // widget() gives a plain QWidget. The cast holds because the constructor takes nothing but a
  // ProgressRing; the other wrappers with such a cast rely on the same rule.
  ProgressRing* indicator() const { return static_cast<ProgressRing*>(widget()); }

  QString text(QAccessible::Text t) const override {
    switch (t) {
      case QAccessible::Name:
        return texts::kRingAccessibleName;
      case QAccessible::Value:
        // Uses the drawn ratio, not the raw one, as currentValue() does: a ratio pushed past 1 is
        // reported as the full ring, within maximumValue().
        return QStringLiteral("%1%").arg(progressPercent(indicator()->shownRatio()));
      case QAccessible::Description:
        return indicator()->labelText();
      default:
        return QAccessibleWidget::text(t);
    }
  }

  // Qt finds the value methods through this call, so inheriting the interface is not enough. The
  // cast to the base matters: with two bases, the void pointer must point at the value part, not
  // at the start of the object. Other types go to the base class, which keeps its action interface
  // reachable.
  void* interface_cast(QAccessible::InterfaceType type) override {
    if (type == QAccessible::ValueInterface) return static_cast<QAccessibleValueInterface*>(this);
    return QAccessibleWidget::interface_cast(type);
  }

  QVariant currentValue() const override { return indicator()->shownRatio(); }
  // The ring only displays progress, so a request to set it is ignored.
  void setCurrentValue(const QVariant&) override {}
  QVariant maximumValue() const override { return 1.0; }
  QVariant minimumValue() const override { return 0.0; }
  QVariant minimumStepSize() const override { return 0.0; }
};

// A step of the step bar: its number and title, and what the step is to the
// user now. The titles cannot be operated, so they are text, not tabs.
class StepBarItemAccessible : public QAccessibleWidget {
 public:
  explicit StepBarItemAccessible(StepBarItem* widget)
      : QAccessibleWidget(widget, QAccessible::StaticText) {}

  StepBarItem* item() const { return static_cast<StepBarItem*>(widget()); }

  QString text(QAccessible::Text t) const override {
    switch (t) {
      case QAccessible::Name:
        return item()->number() + QLatin1Char(' ') + item()->title();
      case QAccessible::Description:
        // Asked before isActive() because the current step is active too: with step index 1 shown,
        // item 0 is done, item 1 current and item 2 still to come.
        if (item()->isCurrent()) return texts::kStepCurrent;
        return item()->isActive() ? texts::kStepDone : texts::kStepToCome;
      default:
        return QAccessibleWidget::text(t);
    }
  }
};

class SwitchAccessible : public QAccessibleWidget {
 public:
  explicit SwitchAccessible(DetailsSwitch* widget)
      : QAccessibleWidget(widget, QAccessible::CheckBox) {}

  DetailsSwitch* toggle() const { return static_cast<DetailsSwitch*>(widget()); }

  QAccessible::State state() const override {
    QAccessible::State s = QAccessibleWidget::state();
    // The base class's state says nothing of checking, so both flags are added: one that the
    // control can be checked, the other whether it is now.
    s.checkable = true;
    s.checked = toggle()->isChecked();
    return s;
  }

  QStringList actionNames() const override {
    return {toggleAction(), pressAction(), setFocusAction()};
  }

  void doAction(const QString& action) override {
    // A disabled switch refuses the focus action as well, since this check comes before the names
    // are compared.
    if (!toggle()->isEnabled()) return;
    // Toggle and press both end in one click(). The focus action offered by actionNames() is
    // carried out by the base class.
    if (action == toggleAction() || action == pressAction()) {
      toggle()->click();
    } else {
      QAccessibleWidget::doAction(action);
    }
  }
};

class ScaledDownTextAccessible : public QAccessibleWidget {
 public:
  explicit ScaledDownTextAccessible(ScaledDownText* widget)
      : QAccessibleWidget(widget, QAccessible::StaticText) {}

  QString text(QAccessible::Text t) const override {
    // The whole text with its own line breaks, whatever scale it is drawn at.
    if (t == QAccessible::Name) return static_cast<ScaledDownText*>(widget())->text();
    return QAccessibleWidget::text(t);
  }
};

class AssetImageAccessible : public QAccessibleWidget, public QAccessibleImageInterface {
 public:
  explicit AssetImageAccessible(AssetImage* widget)
      : QAccessibleWidget(widget, QAccessible::Graphic) {}

  AssetImage* image() const { return static_cast<AssetImage*>(widget()); }

  QString text(QAccessible::Text t) const override {
    if (t == QAccessible::Name) return image()->description();
    return QAccessibleWidget::text(t);
  }

  void* interface_cast(QAccessible::InterfaceType type) override {
    if (type == QAccessible::ImageInterface) return static_cast<QAccessibleImageInterface*>(this);
    return QAccessibleWidget::interface_cast(type);
  }

  QString imageDescription() const override { return image()->description(); }
  QSize imageSize() const override { return image()->imageRect().size().toSize(); }
  QPoint imagePosition() const override {
    // imageRect() is in the widget's coordinates, but the interface reports screen positions. The
    // corner is rounded, then mapped: (10.4, 20.6) in a widget at (100, 200) on the screen gives
    // (110, 221).
    return image()->mapToGlobal(image()->imageRect().topLeft().toPoint());
  }
};

// The class name is not needed, as qobject_cast tests the object itself and also accepts
// subclasses. Qt takes over the interface returned.
QAccessibleInterface* screensFactory(const QString&, QObject* object) {
  if (auto* w = qobject_cast<ProgressRing*>(object)) return new ProgressRingAccessible(w);
  if (auto* w = qobject_cast<StepBarItem*>(object)) return new StepBarItemAccessible(w);
  if (auto* w = qobject_cast<StepBar*>(object)) {
    return new QAccessibleWidget(w, QAccessible::Grouping);
  }
  if (auto* w = qobject_cast<DetailsSwitch*>(object)) return new SwitchAccessible(w);
  if (auto* w = qobject_cast<ScaledDownText*>(object)) return new ScaledDownTextAccessible(w);
  if (auto* w = qobject_cast<AssetImage*>(object)) return new AssetImageAccessible(w);
  // The log box's frame only groups the log view, which reads out the log.
  if (auto* w = qobject_cast<LogBox*>(object))
    return new QAccessibleWidget(w, QAccessible::Grouping);
  // Null leaves the object to Qt's other factories, so ordinary widgets keep their usual
  // interfaces.
  return nullptr;
}

}  // namespace

void installScreensAccessibility() {
  // The initialiser of a local static runs on the first call only; the calls of widgets made later
  // find it done.
  static const bool installed = [] {
    QAccessible::installFactory(&screensFactory);
    return true;
  }();
  Q_UNUSED(installed);
}

}  // namespace nemora
