// Shared pieces of the screen tests: a stand-in for the wizard's operations,
// an asset bundle with the five pictures, the updater's window over them, and
// readers of the accessibility tree.
#pragma once

#include <tessel/app.h>
#include <QAccessible>
#include <QList>
#include <QPoint>
#include <QStringList>
#include <QTemporaryDir>
#include <functional>
#include <memory>
#include <optional>

#include "my_app.h"
#include "my_stateful_widget.h"
#include "wizard_controller.h"

namespace nemora::test {

// Makes the build's bundled Japanese font the application font; fails the
// test when it is not the one in use, since every Japanese character would
// be a box.
void useApplicationFont();

// The build's asset bundle, which carries the font.
tessel::AssetBundle fontBundle();

// The wizard's work without any device or payload: the version check and
// the serial access check answer as told and the port lists are the given
// ones (or the ports present, when set); a write never ends.
struct FakeDevice {
  bool unsupportedFirmware = false;
  std::optional<QString> missingGroup;
  QStringList portsBefore = {QStringLiteral("/dev/ttyS0")};
  QStringList portsAfter = {QStringLiteral("/dev/ttyS0"), QStringLiteral("/dev/ttyUSB0")};
  // When set, every listing gives these ports, as a user plugs and unplugs.
  std::optional<QStringList> present;
  int uploadsStarted = 0;

  // A work that answers from this device, which must outlive it.
  std::unique_ptr<WizardWork> work();
};

// An asset bundle whose root holds the five pictures: the project's own when
// they are all there, otherwise small generated ones in a temporary folder.
class TestBundle {
 public:
  TestBundle();
  tessel::AssetBundle bundle() const { return tessel::AssetBundle(root_); }
  const QString& root() const { return root_; }
  bool usesProjectPictures() const { return !generated_; }

 private:
  std::unique_ptr<QTemporaryDir> generated_;
  QString root_;
};

// The updater's window over a FakeDevice and a TestBundle, for the test
// classes that drive the whole wizard: they derive from it.
class WizardWindowFixture {
 protected:
  // Sets the application font (see useApplicationFont) and makes bundle_;
  // initTestCase calls it.
  void prepareFontAndPictures();

  // Opens a new window over fake_ and bundle_ at the size the updater opens
  // with, 900 x 750, where the window system puts it or at topLeft, and waits
  // until it is shown. Returns whether it was.
  [[nodiscard]] bool openWindow(std::optional<QPoint> topLeft = std::nullopt);

  // Changes the wizard's state and waits for the one redraw that asks for.
  // Check QTest::currentTestFailed() afterwards.
  void changeState(const std::function<void(WizardState&)>& change);

  MyStatefulWidget* wizard() const { return app_->wizard(); }

  FakeDevice fake_;
  std::unique_ptr<TestBundle> bundle_;
  std::unique_ptr<MyApp> app_;
};

// Runs the layouts that wait for the event loop, so that geometry is final.
void settleLayouts();

// The keys of the five pictures.
QStringList pictureKeys();

// One visible node of the accessibility tree.
struct AccessibleNode {
  QAccessible::Role role;
  QString name;
  QString value;
  QAccessible::State state;
  QAccessibleInterface* iface;
};

// The visible nodes below root (itself included), depth first, in the order
// in which a screen reader reaches them.
QList<AccessibleNode> visibleNodes(QObject* root);

// The names of the visible nodes with one of the roles.
QStringList namesOf(const QList<AccessibleNode>& nodes, const QList<QAccessible::Role>& roles);

// The visible node with the role and the name, if any.
std::optional<AccessibleNode> findNode(const QList<AccessibleNode>& nodes, QAccessible::Role role,
                                       const QString& name);

}  // namespace nemora::test
