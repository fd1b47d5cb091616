#include <QCryptographicHash>
#include <QDBusConnection>
#include <QDBusError>
#include <QDBusMessage>
#include <QPointer>
#include <QWidget>

#include "diagnostics.h"
#include "running_copy.h"

// On Linux the running copy is reached through the user's session bus: it
// owns a name there, and a later copy calls it by that name. A desktop
// without a session bus goes without.

namespace nemora {

namespace {

const QString kInterface = QStringLiteral("com.nemora.Nemora01FirmwareUpdater");
const QString kPath = QStringLiteral("/com/nemora/Nemora01FirmwareUpdater");

// One name per working directory: copies with different temporary
// directories hold different locks, and must not meet here either.
QString busName(const QString& workingDirectory) {
  const QByteArray digest =
      QCryptographicHash::hash(workingDirectory.toUtf8(), QCryptographicHash::Sha256).toHex();
  return kInterface + QStringLiteral(".run") + QString::fromLatin1(digest.left(32));
}

class Activation : public QObject {
  Q_OBJECT
  Q_CLASSINFO("D-Bus Interface", "com.nemora.Nemora01FirmwareUpdater")

 public:
  explicit Activation(QWidget& window) : QObject(&window), window_(&window) {}

 public slots:
  Q_SCRIPTABLE void Activate() {
    if (!window_) return;
    QWidget* topLevel = window_->window();
    if (topLevel->isMinimized()) topLevel->showNormal();
    topLevel->raise();
    topLevel->activateWindow();
  }

 private:
  QPointer<QWidget> window_;
};

}  // namespace

void answerLaterCopies(QWidget& window, const QString& workingDirectory) {
  QDBusConnection bus = QDBusConnection::sessionBus();
  if (!bus.isConnected()) return;
  auto* activation = new Activation(window);
  if (!bus.registerObject(kPath, activation, QDBusConnection::ExportScriptableSlots) ||
      !bus.registerService(busName(workingDirectory))) {
    debugLine(QStringLiteral("A later copy cannot bring this window forward: %1")
                  .arg(bus.lastError().message()));
  }
}

void bringRunningCopyForward(qint64, const QString& workingDirectory) {
  QDBusConnection bus = QDBusConnection::sessionBus();
  if (!bus.isConnected()) return;
  // Waited for, so that the call has left before this copy ends.
  bus.call(QDBusMessage::createMethodCall(busName(workingDirectory), kPath, kInterface,
                                          QStringLiteral("Activate")),
           QDBus::Block, 2000);
}

}  // namespace nemora

#include "running_copy_posix.moc"
