/*
 * Runs the real wizard window over canned answers, so that screen tests need neither a device nor
 * a payload. The fixture's order matters: prepareFontAndPictures makes the bundle that openWindow
 * dereferences, and openWindow makes the window that changeState acts on. The window's work keeps
 * a reference to the fixture's FakeDevice, so a test can change the answers while the window is
 * open and read the upload count back. For checks, the accessibility tree is flattened into a list
 * once, and the name and role lookups search that list.
 */
#include "screens_test_support.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QFontInfo>
#include <QImage>
#include <QPainter>
#include <QSignalSpy>
#include <QTest>

#include "application_font.h"

namespace nemora::test {

// A failed QCOMPARE returns from this function only; the caller runs on unless it checks for the
// failure itself.
void useApplicationFont() {
  QCOMPARE(applyApplicationFont(*qApp, fontBundle()), kApplicationFontFamily);
  // The family must be the one really used, not a fallback.
  QCOMPARE(QFontInfo(QApplication::font()).family(), kApplicationFontFamily);
}

tessel::AssetBundle fontBundle() { return tessel::AssetBundle(QStringLiteral(NEMORA_ASSETS_DIR)); }

namespace {

// Reports nothing back after start, so a write that the wizard begins stays in progress for as
// long as the test needs.
class IdleJob : public UploadJob {
 public:
  void start() override {}
  void deviceGone() override {}
};

// Answers from the FakeDevice: its version verdict, and its port lists in
// turn, "before" on the first listing of a pass and "after" on the second.
class FakeWork : public WizardWork {
 public:
  explicit FakeWork(FakeDevice& device) : device_(device) {}

  QFuture<StagingRecord> copyAssetsToWorkingDirectory(const UploaderLayout&) override {
    // The future is already finished when it is returned, so staging needs no worker thread.
    return QtFuture::makeReadyFuture(StagingRecord());
  }
  bool isFirmwareVersionSupported() override { return !device_.unsupportedFirmware; }
  QStringList listPortNames() override {
    if (device_.present) return *device_.present;
    // Even calls give the ports before and odd calls those after: with the defaults the second
    // listing adds /dev/ttyUSB0, the newly plugged port. A pass that lists an odd number of times
    // would swap the two for the next pass. Listings answered from present do not advance the
    // count.
    return listings_++ % 2 == 0 ? device_.portsBefore : device_.portsAfter;
  }
  void probePort(const QString&) override {}
  std::optional<QString> missingSerialPortGroup() override { return device_.missingGroup; }
  bool logShowsPortAccessDenied(const QString&) override { return false; }
  bool logShowsPortBusy(const QString&) override { return false; }
  std::unique_ptr<UploadJob> makeUploadJob(const UploaderLayout&, const std::optional<QString>&,
                                           const StagingRecord&) override {
    // Counted in the device, because the work itself is handed over to the window.
    ++device_.uploadsStarted;
    return std::make_unique<IdleJob>();
  }

 private:
  FakeDevice& device_;
  int listings_ = 0;
};

}  // namespace

// Each work starts its own listing count at 0, so a newly opened window begins with portsBefore
// again.
std::unique_ptr<WizardWork> FakeDevice::work() { return std::make_unique<FakeWork>(*this); }

void WizardWindowFixture::prepareFontAndPictures() {
  useApplicationFont();
  bundle_ = std::make_unique<TestBundle>();
}

bool WizardWindowFixture::openWindow(std::optional<QPoint> topLeft) {
  const QSize openingSize(900, 750);
  // The new window is built before the assignment destroys an earlier one, so both exist for a
  // moment and share the same fake_.
  app_ = std::make_unique<MyApp>(fake_.work(),
                                 makeUploaderLayout(QStringLiteral("/tmp"), kWorkingFolderName),
                                 bundle_->bundle());
  if (topLeft) {
    app_->setGeometry(QRect(*topLeft, openingSize));
  } else {
    app_->resize(openingSize);
  }
  app_->show();
  return QTest::qWaitForWindowExposed(app_.get());
}

void WizardWindowFixture::changeState(const std::function<void(WizardState&)>& change) {
  // The spy is connected before the change, so a redraw requested at once is counted too. A change
  // that requests none fails when the wait runs out.
  QSignalSpy redraws(&wizard()->controller(), &WizardController::redrawRequested);
  wizard()->controller().setState(change);
  QTRY_COMPARE(redraws.count(), 1);
}

void settleLayouts() {
  // Each level of widgets asks its parent in a new request, hence the rounds.
  for (int round = 0; round < 10; ++round) {
    // The null receiver means every object in the application; events of other types stay queued.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
  }
}

QStringList pictureKeys() {
  return {QStringLiteral("assets/images/Nemora_logo.png"),
          QStringLiteral("assets/images/STEP1.png"), QStringLiteral("assets/images/STEP2-1.png"),
          QStringLiteral("assets/images/STEP2-2.png"), QStringLiteral("assets/images/STEP3.png")};
}

TestBundle::TestBundle() {
  const QString project = QStringLiteral(NEMORA_SOURCE_DIR);
  bool complete = true;
  for (const QString& key : pictureKeys()) {
    // One missing picture is enough to switch to the generated set, so the two kinds are never
    // mixed.
    complete = complete && QFileInfo(QDir(project).filePath(key)).isFile();
  }
  if (complete) {
    root_ = project;
    return;
  }
  qWarning("The project's pictures are not all there yet; using generated stand-ins");
  // The folder lives as long as this bundle, and a non-null generated_ is also what
  // usesProjectPictures goes by.
  generated_ = std::make_unique<QTemporaryDir>();
  root_ = generated_->path();
  QDir(root_).mkpath(QStringLiteral("assets/images"));
  int hue = 0;
  for (const QString& key : pictureKeys()) {
    QImage image(300, 120, QImage::Format_ARGB32);
    // A QImage made from a size starts with undefined pixels, so it is filled before anything is
    // drawn.
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(QColor::fromHsv(hue, 160, 140), 6));
    painter.drawRoundedRect(QRectF(10, 10, 280, 100), 20, 20);
    painter.drawLine(40, 60, 260, 60);
    painter.end();
    // Steps of 60 give the five pictures the hues 0 to 240, so that they can be told apart.
    hue += 60;
    if (!image.save(QDir(root_).filePath(key))) qFatal("Cannot write a test picture");
  }
}

namespace {

void collect(QAccessibleInterface* iface, QList<AccessibleNode>& out) {
  if (!iface || !iface->isValid()) return;
  const QAccessible::State state = iface->state();
  // Returning here drops the whole subtree: children of an invisible node are not listed, whatever
  // their own state.
  if (state.invisible) return;
  // Name, value and state are copies from this moment, while iface is a borrowed pointer that must
  // not be used once its widget is gone.
  out.append({iface->role(), iface->text(QAccessible::Name), iface->text(QAccessible::Value), state,
              iface});
  for (int i = 0; i < iface->childCount(); ++i) collect(iface->child(i), out);
}

}  // namespace

QList<AccessibleNode> visibleNodes(QObject* root) {
  QList<AccessibleNode> nodes;
  collect(QAccessible::queryAccessibleInterface(root), nodes);
  return nodes;
}

QStringList namesOf(const QList<AccessibleNode>& nodes, const QList<QAccessible::Role>& roles) {
  QStringList names;
  for (const auto& node : nodes) {
    if (roles.contains(node.role)) names.append(node.name);
  }
  return names;
}

// The name must match exactly; among several matches the first in depth-first order is returned.
std::optional<AccessibleNode> findNode(const QList<AccessibleNode>& nodes, QAccessible::Role role,
                                       const QString& name) {
  for (const auto& node : nodes) {
    if (node.role == role && node.name == name) return node;
  }
  return std::nullopt;
}

}  // namespace nemora::test
