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

void useApplicationFont() {
  try {
    applyApplicationFont(*qApp);
  } catch (const std::exception& error) {
    QFAIL(error.what());
  }
  // The family must be the one really used, not a fallback.
  QCOMPARE(QFontInfo(QApplication::font()).family(), kApplicationFontFamily);
}

WizardOperations FakeOperations::operations() {
  WizardOperations ops;
  ops.moveFiles = [] { return QtFuture::makeReadyFuture(); };
  ops.checkFirmwareVersion = [this] { return unsupportedFirmware; };
  ops.recordPortsBefore = [this](_MyStatefulWidgetState& wizard) {
    wizard.setState([this](WizardState& s) {
      s.progressRatio = 0.3;
      s.portsBefore = portsBefore;
    });
  };
  ops.detectDevicePort = [this](_MyStatefulWidgetState& wizard) {
    wizard.setState([this](WizardState& s) {
      s.progressRatio = 0.4;
      s.portsAfter = portsAfter;
      if (s.portsAfter.size() == s.portsBefore.size() + 1) {
        s.devicePort = s.portsAfter.last();
      } else {
        s.nextEnabled = false;
      }
    });
  };
  ops.uploadFirmware = [this](_MyStatefulWidgetState&, const std::optional<QString>&) {
    ++uploadsStarted;
    return QtFuture::makeReadyFuture();
  };
  return ops;
}

void WizardWindowFixture::prepareFontAndPictures() {
  useApplicationFont();
  bundle_ = std::make_unique<TestBundle>();
}

bool WizardWindowFixture::openWindow(std::optional<QPoint> topLeft) {
  const QSize openingSize(900, 750);
  app_ = std::make_unique<MyApp>(fake_.operations(), bundle_->bundle());
  if (topLeft) {
    app_->setGeometry(QRect(*topLeft, openingSize));
  } else {
    app_->resize(openingSize);
  }
  app_->show();
  return QTest::qWaitForWindowExposed(app_.get());
}

void WizardWindowFixture::changeState(const std::function<void(WizardState&)>& change) {
  QSignalSpy redraws(&wizard()->wizardState(), &_MyStatefulWidgetState::redrawRequested);
  wizard()->wizardState().setState(change);
  QTRY_COMPARE(redraws.count(), 1);
}

void settleLayouts() {
  // Each level of widgets asks its parent in a new request, hence the rounds.
  for (int round = 0; round < 10; ++round) {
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
    complete = complete && QFileInfo(QDir(project).filePath(key)).isFile();
  }
  if (complete) {
    root_ = project;
    return;
  }
  qWarning("The project's pictures are not all there yet; using generated stand-ins");
  generated_ = std::make_unique<QTemporaryDir>();
  root_ = generated_->path();
  QDir(root_).mkpath(QStringLiteral("assets/images"));
  int hue = 0;
  for (const QString& key : pictureKeys()) {
    QImage image(300, 120, QImage::Format_ARGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(QColor::fromHsv(hue, 160, 140), 6));
    painter.drawRoundedRect(QRectF(10, 10, 280, 100), 20, 20);
    painter.drawLine(40, 60, 260, 60);
    painter.end();
    hue += 60;
    if (!image.save(QDir(root_).filePath(key))) qFatal("Cannot write a test picture");
  }
}

namespace {

void collect(QAccessibleInterface* iface, QList<AccessibleNode>& out) {
  if (!iface || !iface->isValid()) return;
  const QAccessible::State state = iface->state();
  if (state.invisible) return;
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

std::optional<AccessibleNode> findNode(const QList<AccessibleNode>& nodes, QAccessible::Role role,
                                       const QString& name) {
  for (const auto& node : nodes) {
    if (node.role == role && node.name == name) return node;
  }
  return std::nullopt;
}

}  // namespace nemora::test
